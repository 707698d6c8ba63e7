#!/usr/bin/env python3
"""Writes the property-list and keyed-archive fixtures of tests/data/platform.

The files are made with Python's plistlib (plus a few hand-built byte strings for
what plistlib refuses to write), so the readers are checked against a writer that
is not our own. Run from anywhere: python3 tools/make_plist_fixtures.py
"""
import datetime
import os
import plistlib
import struct
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "platform")
UID = plistlib.UID


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def binary(value):
    return plistlib.dumps(value, fmt=plistlib.FMT_BINARY, sort_keys=True)


class Archive:
    """Builds the keyed-archive layout by hand: $objects, UIDs, class records."""

    def __init__(self):
        self.objects = ["$null"]
        self.classes = {}

    def add(self, obj):
        self.objects.append(obj)
        return UID(len(self.objects) - 1)

    def reserve(self):
        return self.add(None)

    def put(self, uid, obj):
        self.objects[uid.data] = obj

    def cls(self, *names):
        if names not in self.classes:
            self.classes[names] = self.add({"$classname": names[0], "$classes": list(names) + ["NSObject"]})
        return self.classes[names]

    def record(self, class_names, fields, uid=None):
        rec = dict(fields)
        rec["$class"] = self.cls(*class_names)
        if uid is None:
            return self.add(rec)
        self.put(uid, rec)
        return uid

    def array(self, refs, mutable=False):
        return self.record(("NSMutableArray", "NSArray") if mutable else ("NSArray",), {"NS.objects": refs})

    def dictionary(self, items):
        keys = [self.add(k) for k in items]
        return self.record(("NSDictionary",), {"NS.keys": keys, "NS.objects": list(items.values())})

    def layout(self, root):
        return {"$archiver": "NSKeyedArchiver", "$version": 100000, "$top": {"root": root},
                "$objects": self.objects}

    def bytes(self, root, fmt=plistlib.FMT_BINARY):
        layout = self.layout(root)
        if fmt == plistlib.FMT_XML:
            layout = xml_uids(layout)
        return plistlib.dumps(layout, fmt=fmt, sort_keys=False)


def xml_uids(value):
    """XML property lists spell a UID as a dictionary with the one key CF$UID."""
    if isinstance(value, UID):
        return {"CF$UID": value.data}
    if isinstance(value, list):
        return [xml_uids(v) for v in value]
    if isinstance(value, dict):
        return {k: xml_uids(v) for k, v in value.items()}
    return value


def feed_item(a, prefix, name, url, rate=30, rate_value=None):
    fields = {"feedName": a.add(name), "feedURL": a.add(url),
              "feedRefreshrate": rate if rate_value is None else rate_value,
              "feedUsername": a.add(""), "feedUUID": a.add("0A1B2C3D-0000-4000-8000-00000000000%d" % rate)}
    return a.record((prefix + "FeedItem", prefix + "Feed"), fields)


def feed_group(a, prefix, name, children, uid=None):
    fields = {"groupName": a.add(name), "groupList": a.array(children, mutable=True)}
    return a.record((prefix + "FeedGroup", prefix + "Feed"), fields, uid)


def library(prefix, fmt=plistlib.FMT_BINARY):
    a = Archive()
    root = a.reserve()
    item = feed_item(a, prefix, "LWN", "https://lwn.net/headlines/rss", rate=15)
    separator = a.record((prefix + "FeedSeparator", prefix + "Feed"), {})
    inner = feed_group(a, prefix, "Inner", [feed_item(a, prefix, "Blog \U0001F600", "https://example.org/feed", 60)])
    stray = a.add("not a feed")
    feed_group(a, prefix, "__SAVED_FEED_GROUP__", [item, separator, inner, stray], uid=root)
    return a.bytes(root, fmt)


def keyed_archive_fixtures():
    write("archive_library_module_names.plist", library("Newsdrop."))
    write("archive_library_plain_names.plist", library(""))
    write("archive_library_xml.plist", library("Newsdrop.", plistlib.FMT_XML))

    good = library("Newsdrop.")
    write("archive_truncated.plist", good[: len(good) // 2])
    # The trailer's offset-table position moved past the end of the file.
    write("archive_corrupt_trailer.plist", good[:-8] + struct.pack(">Q", len(good) * 4))

    a = Archive()
    write("archive_unknown_class.plist", a.bytes(a.record(("Evil.Payload",), {"command": a.add("rm -rf")})))

    # An NSDate among the children: a known class, but outside the group's allow-list.
    a = Archive()
    root = a.reserve()
    date = a.record(("NSDate",), {"NS.time": 0.0})
    feed_group(a, "Newsdrop.", "Dates", [date], uid=root)
    write("archive_class_not_allowed.plist", a.bytes(root))

    # The group lists itself among its children.
    a = Archive()
    root = a.reserve()
    feed_group(a, "Newsdrop.", "Loop", [root], uid=root)
    write("archive_cycle.plist", a.bytes(root))

    # 300 groups, each inside the previous one.
    a = Archive()
    inner = feed_item(a, "Newsdrop.", "Deep", "https://example.org/deep")
    for level in range(300):
        inner = feed_group(a, "Newsdrop.", "level %d" % level, [inner])
    write("archive_too_deep.plist", a.bytes(inner))

    a = Archive()
    write("archive_integer_as_text.plist",
          a.bytes(feed_item(a, "Newsdrop.", "Text rate", "https://example.org/feed", rate_value=a.add("30"))))

    a = Archive()
    root = a.reserve()
    a.record(("Newsdrop.FeedGroup", "Newsdrop.Feed"),
             {"groupName": a.add("Dangling"), "groupList": a.array([UID(999)])}, uid=root)
    write("archive_bad_reference.plist", a.bytes(root))

    write("archive_not_keyed.plist", binary({"Kind": "feedGroup", "groupName": "legacy"}))

    # Two articles that share one subscription; links are dictionaries; the title of the
    # second is stored as a mutable-string record and its content bytes as a data record.
    a = Archive()
    root = a.reserve()
    item = feed_item(a, "Newsdrop.", "Shared", "https://example.org/shared")
    link = a.dictionary({"linkURL": a.add("https://example.org/a"), "linkRelation": a.add(2)})
    first = a.record(("FeedItemArticle",), {"id": a.add("a"), "title": a.add("First"),
                                            "links": a.array([link]), "parentFeedItem": item})
    title = a.record(("NSMutableString", "NSString"), {"NS.string": "Second \u00e9"})
    data = a.record(("NSMutableData", "NSData"), {"NS.data": b"\x00\x01\x02"})
    when = a.record(("NSDate",), {"NS.time": 600000000.5})
    second = a.record(("FeedItemArticle",), {"id": a.add("b"), "title": title, "blob": data, "when": when,
                                             "links": a.array([]), "parentFeedItem": item})
    a.put(root, {"NS.objects": [first, second], "$class": a.cls("NSMutableArray", "NSArray")})
    write("archive_saved_articles.plist", a.bytes(root))


def plist_fixtures():
    sample = {
        "text": "caf\u00e9 \U0001F600 \u4e2d",
        "negative": -9223372036854775808,
        "largest": 9223372036854775807,
        "real": 2.5,
        "yes": True,
        "no": False,
        "bytes": b"\x00\xff\x10",
        "when": datetime.datetime(2001, 1, 2, 0, 0, 0),
        "nested": [[1, [2, {"k": "v"}]], {}],
    }
    write("plist_all_types.bplist", binary(sample))
    write("plist_all_types.xml", plistlib.dumps(sample, fmt=plistlib.FMT_XML))
    whole = binary(sample)
    write("plist_truncated.bplist", whole[: len(whole) - 40])
    # Offset table entries pointed past the object area.
    table = struct.unpack(">Q", whole[-8:])[0]
    write("plist_corrupt_offsets.bplist", whole[:table] + b"\xff" * (len(whole) - 32 - table) + whole[-32:])
    write("plist_wide_integer.bplist", binary([2 ** 64 - 1]))
    write("plist_not_a_plist.txt", b"just some text, no property list\n")
    # Texts are read exactly as stored: a leading U+FEFF and U+0000 anywhere.
    write("plist_exact_texts.bplist", binary({"a\0b": "a\0b", "\u00e9\0": "\u00e9\0tail",
                                              "\ufeffbom": "\ufeffname"}))
    # XML allows no U+0000 (and libplist aborts on such a key, found by fuzzing).
    write("plist_key_with_nul.xml", plistlib.dumps({"ab": 1}).replace(b"<key>ab</key>", b"<key>a\0b</key>"))

    deep = []
    for _ in range(600):
        deep = [deep]
    write("plist_too_deep.bplist", binary(deep))
    # plistlib's XML writer recurses too deeply for this, so the text is put together here.
    write("plist_too_deep.xml", plistlib.dumps([]).replace(b"<array/>", b"<array>" * 600 + b"</array>" * 600))

    # Each array holds the next one twice; plistlib stores every array once, so 40 small
    # objects expand to 2^40 values.
    shared = []
    for _ in range(40):
        shared = [shared, shared]
    write("plist_shared_expansion.bplist", binary(shared))

    # A hand-made binary list whose only array contains itself (plistlib refuses cycles).
    objects = b"\xa1\x00"
    offsets = b"\x08"
    trailer = struct.pack(">6xBBQQQ", 1, 1, 1, 0, 8 + len(objects))
    write("plist_cycle.bplist", b"bplist00" + objects + offsets + trailer)


if __name__ == "__main__":
    sys.setrecursionlimit(10000)
    os.makedirs(OUT, exist_ok=True)
    plist_fixtures()
    keyed_archive_fixtures()
