#!/usr/bin/env python3
"""Writes the odd and foreign library files the model tests read.

The files are built with Python's plistlib, independent of the program's own
archive writer, so a fault shared by our writer and reader cannot hide here.
Run from anywhere; writes into tests/data/model/library/.
"""

import pathlib
import plistlib
from plistlib import UID

OUT = pathlib.Path(__file__).resolve().parent.parent / "tests" / "data" / "model" / "library"


class Archive:
    """A keyed archive in the layout of the platform's keyed archiver."""

    def __init__(self):
        self.objects = ["$null"]
        self.classes = {}

    def add(self, value):
        self.objects.append(value)
        return UID(len(self.objects) - 1)

    def reserve(self):
        return self.add(None)

    def set(self, uid, value):
        self.objects[uid.data] = value

    def cls(self, *names):
        if names not in self.classes:
            self.classes[names] = self.add({"$classname": names[0], "$classes": list(names) + ["NSObject"]})
        return self.classes[names]

    def string(self, text):
        return self.add(text)

    def array(self, uids):
        return self.add({"$class": self.cls("NSArray"), "NS.objects": list(uids)})

    def dictionary(self, pairs):
        keys = [self.string(k) for k in pairs]
        values = [v if isinstance(v, UID) else self.add(v) for v in pairs.values()]
        return self.add({"$class": self.cls("NSDictionary"), "NS.keys": keys, "NS.objects": values})

    def record(self, class_names, fields):
        body = {"$class": self.cls(*class_names)}
        body.update(fields)
        return self.add(body)

    def write(self, name, root, fmt=plistlib.FMT_BINARY):
        data = {"$archiver": "NSKeyedArchiver", "$version": 100000, "$top": {"root": root},
                "$objects": self.objects}
        if fmt == plistlib.FMT_XML:
            data = xml_uids(data)
        (OUT / name).write_bytes(plistlib.dumps(data, fmt=fmt, sort_keys=False))


def xml_uids(value):
    """XML property lists write a reference as a one-key dictionary "CF$UID"."""
    if isinstance(value, UID):
        return {"CF$UID": value.data}
    if isinstance(value, dict):
        return {k: xml_uids(v) for k, v in value.items()}
    if isinstance(value, list):
        return [xml_uids(v) for v in value]
    return value


GROUP = ("FeedGroup", "Feed")
ITEM = ("FeedItem", "Feed")
SEPARATOR = ("FeedSeparator", "Feed")


def item(a, name, url, rate=None, username="", uuid=None, names=ITEM):
    fields = {}
    if name is not None:
        fields["feedName"] = a.string(name)
    if url is not None:
        fields["feedURL"] = a.string(url)
    if rate is not None:
        fields["feedRefreshrate"] = rate
    fields["feedUsername"] = a.string(username)
    if uuid is not None:
        fields["feedUUID"] = a.string(uuid)
    return a.record(names, fields)


def group(a, name, children, names=GROUP):
    fields = {}
    if name is not None:
        fields["groupName"] = a.string(name)
    if children is not None:
        fields["groupList"] = children if isinstance(children, UID) else a.array(children)
    return a.record(names, fields)


def libraries():
    # Plain class names, as archives written without a module prefix record them,
    # with the fallbacks of a subscription record: no rate gives 30, a bad uuid a new one.
    a = Archive()
    inner = group(a, "Inner", [item(a, "No rate", "https://example.org/norate.xml", uuid="not-a-uuid")])
    root = group(a, "__SAVED_FEED_GROUP__", [
        item(a, "Plain", "https://example.org/plain.xml", 15, "reader", "0F0E0D0C-0B0A-4908-8706-050403020100"),
        a.record(SEPARATOR, {}),
        inner,
    ])
    a.write("plain-class-names.newsdrop", root)

    # The same kind of library as an XML property list.
    a = Archive()
    root = group(a, "__SAVED_FEED_GROUP__", [
        item(a, "Xml", "https://example.org/xml.xml", 60, "", "11111111-2222-4333-8444-555555555555",
             names=("Newsdrop.FeedItem", "Newsdrop.Feed"))], names=("Newsdrop.FeedGroup", "Newsdrop.Feed"))
    a.write("xml-form.newsdrop", root, fmt=plistlib.FMT_XML)

    # Group records with odd content: no name, a list that is no array, a list with a
    # text between two feeds, and subscriptions without usable name or address.
    a = Archive()
    odd_list = group(a, None, [a.string("stray text"), a.record(SEPARATOR, {}),
                               item(a, "Kept", "https://example.org/kept.xml", 5)])
    not_array = group(a, "Not an array", a.string("groupList as text"))
    root = group(a, "__SAVED_FEED_GROUP__", [
        odd_list, not_array,
        item(a, None, "https://example.org/noname.xml", 5),
        item(a, "No address", None, 5),
        item(a, "Bad address", "http://[::1", 5),
        a.record(ITEM, {"feedName": 42, "feedURL": a.string("https://example.org/n.xml")}),
    ])
    a.write("odd-group-records.newsdrop", root)

    # Roots that are no group: nothing loads, nothing is printed.
    a = Archive()
    a.write("root-is-array.newsdrop", a.array([item(a, "In array", "https://example.org/a.xml", 5)]))
    a = Archive()
    a.write("root-is-item.newsdrop", item(a, "Alone", "https://example.org/alone.xml", 5))

    # Damaged entries between good ones: a class nobody registered, a name that refers
    # outside the object table, a group that lists itself. Only they are left out.
    a = Archive()
    loop = a.reserve()
    a.set(loop, {"$class": a.cls(*GROUP), "groupName": a.string("Loop"), "groupList": a.array([loop])})
    root = group(a, "__SAVED_FEED_GROUP__", [
        item(a, "First", "https://example.org/first.xml", 5),
        a.record(("Evil.Payload",), {"command": a.string("rm -rf ~")}),
        group(a, "Kept group", [
            item(a, "Inner", "https://example.org/inner.xml", 5),
            a.record(ITEM, {"feedName": UID(9999), "feedURL": a.string("https://example.org/broken.xml")}),
            item(a, "Inner two", "https://example.org/inner2.xml", 5),
        ]),
        loop,
        item(a, "Last", "https://example.org/last.xml", 5),
    ])
    a.write("damaged-entries.newsdrop", root)

    # A class nobody registered, inside a group: that entry is left out.
    a = Archive()
    root = group(a, "__SAVED_FEED_GROUP__", [a.record(("Evil.Payload",), {"command": a.string("rm -rf ~")})])
    a.write("unknown-class.newsdrop", root)

    # A group that lists itself.
    a = Archive()
    me = a.reserve()
    children = a.array([me])
    a.set(me, {"$class": a.cls(*GROUP), "groupName": a.string("Loop"), "groupList": children})
    a.write("cyclic.newsdrop", me)

    # Groups nested deeper than any library needs.
    a = Archive()
    inner = group(a, "level 0", [])
    for level in range(1, 400):
        inner = group(a, "level %d" % level, [inner])
    a.write("deep-nesting.newsdrop", group(a, "__SAVED_FEED_GROUP__", [inner]))

    # A good archive cut off halfway.
    a = Archive()
    root = group(a, "__SAVED_FEED_GROUP__", [item(a, "Cut", "https://example.org/cut.xml", 5)])
    data = plistlib.dumps({"$archiver": "NSKeyedArchiver", "$version": 100000, "$top": {"root": root},
                           "$objects": a.objects}, fmt=plistlib.FMT_BINARY)
    (OUT / "truncated.newsdrop").write_bytes(data[: len(data) // 2])


def saved_articles():
    a = Archive()
    parent = item(a, "Parent", "https://example.org/parent.xml", 20, "", "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE")
    links = a.array([
        a.dictionary({"linkURL": "https://example.org/a1", "linkRelation": 2}),
        a.dictionary({"linkRelation": 9}),
    ])
    enclosures = a.array([
        a.dictionary({"enclosureURL": "https://example.org/a1.mp3", "enclosureLength": 1234, "enclosureType": 1}),
        a.dictionary({"enclosureURL": "https://example.org/nolength.mp3", "enclosureType": 1}),
        a.dictionary({"enclosureURL": "", "enclosureLength": 1, "enclosureType": 1}),
        a.dictionary({"enclosureURL": "https://example.org/odd.bin", "enclosureLength": 7, "enclosureType": 9}),
    ])
    first = a.record(("FeedItemArticle",), {
        "id": a.string("first"), "title": a.string("First"),
        "contentRaw": a.string("Fish &amp;lt; chips"), "contentMIME": 1,
        "links": links, "enclosures": enclosures, "parentFeedItem": parent})
    # No content, links that are not all dictionaries, enclosures that are no array.
    second = a.record(("FeedItemArticle",), {
        "id": a.string("second"), "title": 5,
        "links": a.array([a.dictionary({"linkURL": "https://example.org/a2"}), a.string("not a link")]),
        "enclosures": a.string("none"), "parentFeedItem": parent})
    a.write("saved-plain-names.newsdrop", a.array([first, second]))

    a = Archive()
    a.write("saved-root-dictionary.newsdrop", a.dictionary({"key": "value"}))
    a = Archive()
    a.write("saved-root-strings.newsdrop", a.array([a.string("one"), a.string("two")]))


def state_caches():
    (OUT / "statecache-xml.plist").write_bytes(plistlib.dumps(
        {"Read one&https://example.org/1": 1, "Unread one&": 0, "Odd&https://example.org/odd": 2},
        fmt=plistlib.FMT_XML))
    (OUT / "statecache-real-value.plist").write_bytes(plistlib.dumps(
        {"Good&": 1, "Real&": 1.0}, fmt=plistlib.FMT_BINARY))
    (OUT / "statecache-root-array.plist").write_bytes(plistlib.dumps([1, 0], fmt=plistlib.FMT_BINARY))


def legacy_libraries():
    deep = {"Kind": "feedItem", "name": "Deep", "feedURL": "https://example.org/deep.xml",
            "feedRefreshrate": 10, "feedUsername": ""}
    for level in range(3):
        deep = {"Kind": "feedGroup", "groupName": "Level %d" % level, "groupList": [deep]}
    entries = [
        {"Kind": "feedItem", "name": "Complete", "feedURL": "https://example.org/complete.xml",
         "feedRefreshrate": 15, "feedUsername": "someone", "feedUUID": "12345678-90AB-4CDE-8F01-234567890ABC"},
        {"Kind": "feedItem", "name": "No user name", "feedURL": "https://example.org/nouser.xml",
         "feedRefreshrate": 15},
        {"Kind": "feedItem", "name": "Rate as text", "feedURL": "https://example.org/text.xml",
         "feedRefreshrate": "15", "feedUsername": ""},
        {"Kind": "feedItem", "name": "Bad uuid", "feedURL": "https://example.org/baduuid.xml",
         "feedRefreshrate": 45.7, "feedUsername": "", "feedUUID": "../../etc/passwd"},
        {"Kind": "feedSeparator"},
        {"Kind": "feedGroup", "groupList": [deep]},
        "not a dictionary",
        {"name": "No kind"},
        {"Kind": "feedSomethingElse", "name": "Unknown kind"},
    ]
    (OUT / "legacy-mixed.plist").write_bytes(plistlib.dumps(entries, fmt=plistlib.FMT_XML))
    (OUT / "legacy-not-array.plist").write_bytes(plistlib.dumps({"Kind": "feedItem"}, fmt=plistlib.FMT_XML))


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    libraries()
    saved_articles()
    state_caches()
    legacy_libraries()


if __name__ == "__main__":
    main()
