/*
 * Tests the JSON feed parser through the parsetest helpers. Each case hands a JSON text to parsed
 * or parseInto and checks the fields of the resulting VellumFeed and its entries. The cases cover
 * which values are read and which values of the wrong type are ignored, and how attachment sizes
 * become enclosure lengths. They also cover which date strings are read, which documents count as
 * a feed, and how duplicate keys resolve. A syntax fault anywhere fails the whole document and
 * leaves the feed as it was. Table cases run each row under SCOPED_TRACE, so a failure names its
 * row.
 */
#include <gtest/gtest.h>

#include "VellumParser/vellumjsonfeedparser.h"
#include "parsehelpers.h"

using parsetest::errorOf;
using parsetest::parsed;
using parsetest::parseInto;

namespace {
// Wraps one item's JSON in an items array and returns the single parsed entry. If the parse does
// not give exactly one entry, it records a nonfatal failure and returns an empty default entry.
// The caller's later checks then still run against a valid pointer instead of indexing an empty
// list.
VellumEntryPtr onlyItem(const QString& itemJson) {
    // %1 is replaced by the item text verbatim, so itemJson must itself be a complete JSON value.
    const auto feed = parsed(VellumFeedKind::json, QStringLiteral(R"({"items":[%1]})").arg(itemJson));
    if (feed->entries().size() != 1) {
        ADD_FAILURE() << "expected one entry";
        return std::make_shared<VellumEntry>();
    }
    return feed->entries()[0];
}
} // namespace

TEST(VellumJSONFeedParser, ReadsTheFeedAndItsItems) {
    const auto feed = parsed(VellumFeedKind::json, R"({
 "version": "https://jsonfeed.org/version/1.1", "title": "J", "description": "D",
 "home_page_url": "https://j.org/", "feed_url": "https://j.org/feed.json",
 "items": [
  {"id": "1", "url": "https://j.org/1", "external_url": "https://x.org/", "title": "One &amp; only",
   "content_html": "<p>&amp;</p>", "content_text": "ignored", "summary": "S",
   "date_published": "2020-01-02T03:04:05+01:00", "date_modified": "2020-01-03T00:00:00Z",
   "tags": ["a", "a", 3],
   "attachments": [{"url": "https://j.org/a.mp3", "mime_type": "Audio/MPEG", "size_in_bytes": 12.7},
                   {"url": "https://j.org/i.png", "mime_type": "image/png", "size_in_bytes": true},
                   {"url": "https://j.org/s", "mime_type": "video/mp4", "size_in_bytes": "12"},
                   {"url": "https://j.org/m"}, {"mime_type": "audio/mpeg"}, "not an object"]},
  "not an object", {}
 ]})");
    EXPECT_EQ(feed->version(), "https://jsonfeed.org/version/1.1");
    EXPECT_EQ(feed->title(), "J");
    EXPECT_EQ(feed->subtitle(), "D");
    // The feed gets two links from the two URLs, and the second of them is the self link; url()
    // gives the home page.
    ASSERT_EQ(feed->links().size(), 2u);
    EXPECT_EQ(feed->links()[1]->relation(), VellumLinkRelation::self);
    EXPECT_EQ(feed->url(), QUrl("https://j.org/"));
    ASSERT_EQ(feed->entries().size(), 2u) << "items that are not objects are skipped; {} is an entry";

    const auto& entry = *feed->entries()[0];
    EXPECT_EQ(entry.identifier(), "1");
    EXPECT_EQ(entry.title(), "One &amp; only") << "JSON titles are not decoded";
    EXPECT_EQ(entry.links().size(), 2u);
    EXPECT_EQ(entry.url(), QUrl("https://j.org/1"));
    ASSERT_TRUE(entry.content());
    // content_html is preferred over content_text and stored as raw content. Unlike the title, its
    // entities are decoded, so &amp; becomes &.
    EXPECT_EQ(entry.content()->mimeType(), VellumContent::MIMEType::raw);
    EXPECT_EQ(entry.content()->content(), "<p>&</p>");
    ASSERT_TRUE(entry.summary());
    EXPECT_EQ(entry.summary()->mimeType(), VellumContent::MIMEType::plain);
    // date_published carries +01:00, so 03:04:05 local time becomes 02:04:05 UTC.
    EXPECT_EQ(entry.dateCreated(), QDateTime(QDate(2020, 1, 2), QTime(2, 4, 5), Qt::UTC));
    EXPECT_EQ(entry.dateUpdated(), QDateTime(QDate(2020, 1, 3), QTime(0, 0), Qt::UTC));
    // The tag list ["a","a",3] gives three categories: duplicates are kept, and the number 3
    // becomes a category with an empty term.
    ASSERT_EQ(entry.categories().size(), 3u) << "equal tags are two categories";
    EXPECT_EQ(entry.categories()[2]->term(), "");
    // Of the six attachments, only the three with both url and mime_type become enclosures. The
    // url-only one, the mime-only one and the plain string are dropped.
    ASSERT_EQ(entry.enclosures().size(), 3u);
    // mime_type Audio/MPEG still counts as audio despite its capitals.
    EXPECT_EQ(entry.enclosures()[0]->kind(), VellumEnclosure::Kind::audio);
    // A fractional size is truncated, so 12.7 reads as 12.
    EXPECT_EQ(entry.enclosures()[0]->length(), 12);
    EXPECT_EQ(entry.enclosures()[1]->kind(), VellumEnclosure::Kind::other);
    // An image MIME type gives the other kind, and a boolean size of true reads as 1.
    EXPECT_EQ(entry.enclosures()[1]->length(), 1);
    EXPECT_EQ(entry.enclosures()[2]->length(), 0) << "a size given as a string";
}

TEST(VellumJSONFeedParser, ValuesOfOtherTypesAreIgnored) {
    const auto entry =
        onlyItem(R"({"id": 7, "title": "T", "url": "https://j.org/t", "content_text": "plain"})");
    // A numeric id is not a string, so the identifier stays empty and the key falls back to the
    // url.
    EXPECT_EQ(entry->identifier(), "");
    EXPECT_EQ(entry->key(), "https://j.org/t");
    ASSERT_TRUE(entry->content());
    // With only content_text present, the content is plain text rather than raw.
    EXPECT_EQ(entry->content()->mimeType(), VellumContent::MIMEType::plain);
}

TEST(VellumJSONFeedParser, AttachmentSizes) {
    // size is the raw JSON literal placed into the document, and length is the enclosure length
    // expected from it.
    struct Row {
        const char* size;
        qint64 length;
    } rows[] = {
        {"12.7", 12},
        {"true", 1},
        {"false", 0},
        {"-3", -3},
        {"\"12\"", 0},
        {"null", 0},
        // Beyond 64 bits there is no integer value: the size is unknown.
        {"1e300", 0},
        {"-1e300", 0},
        {"18446744073709551615", 0},
        {"9223372036854775807", 9223372036854775807},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.size);
        const auto entry = onlyItem(
            QStringLiteral(
                R"({"attachments":[{"url":"https://j.org/a","mime_type":"audio/x","size_in_bytes":%1}]})")
                .arg(QString::fromUtf8(row.size)));
        // The attachment always has url and mime_type, so it yields one enclosure whatever its
        // size reads as.
        ASSERT_EQ(entry->enclosures().size(), 1u);
        EXPECT_EQ(entry->enclosures()[0]->length(), row.length);
    }
}

// The internet form in its full grammar (fractions of a second are common in JSON
// feeds); anything else reads as the moment of the parse.
TEST(VellumJSONFeedParser, ReadsInternetDatesAndTakesNowForOthers) {
    // text is the date_modified string. A null expectedUtc means the string is not read, for
    // example an impossible 30 February, the RFC 822 form, or a time with no zone.
    struct Row {
        const char* text;
        const char* expectedUtc; // nullptr: the moment of the parse
    } rows[] = {
        {"2020-01-02T03:04:05+01:00", "2020-01-02T02:04:05.000Z"},
        {"2020-01-02T03:04:05Z", "2020-01-02T03:04:05.000Z"},
        {"2020-01-02T03:04:05.123Z", "2020-01-02T03:04:05.123Z"},
        {"2020-01-02T03:04:05.123456-0800", "2020-01-02T11:04:05.123Z"},
        {"2020-01-02 03:04:05Z", "2020-01-02T03:04:05.000Z"},
        {"2020-01-02", "2020-01-02T00:00:00.000Z"},
        {"2020-02-30T00:00:00Z", nullptr},
        {"Thu, 02 Jan 2020 10:00:00 GMT", nullptr},
        {"2020-01-02T03:04:05", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // Taken before the parse, so a date that falls back to the parse moment must be at or
        // after it.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const auto entry =
            onlyItem(QStringLiteral(R"({"date_modified":"%1"})").arg(QString::fromUtf8(row.text)));
        // Known dates are compared as ISO text in UTC with milliseconds. For example,
        // 03:04:05.123456-0800 becomes 11:04:05.123Z, with the microseconds cut to milliseconds.
        if (row.expectedUtc)
            EXPECT_EQ(entry->dateUpdated().toString(Qt::ISODateWithMs), QString::fromUtf8(row.expectedUtc));
        else
            EXPECT_GE(entry->dateUpdated(), before);
    }
}

TEST(VellumJSONFeedParser, DocumentsThatAreNoFeedObject) {
    // fails says whether parseInto reports an error, and entries is how many entries the feed
    // holds afterwards.
    struct Row {
        const char* what;
        const char* text;
        bool fails;
        size_t entries;
    } rows[] = {
        {"top-level array", "[1,2]", true, 0},
        {"not JSON", "{\"items\": [", true, 0},
        {"a string", "\"x\"", true, 0},
        // An object is a feed when it names the JSON Feed version or lists items.
        {"an API's error answer", R"({"error":"rate limited"})", true, 0},
        {"neither version nor items", R"({"title":"T"})", true, 0},
        {"items not an array", R"({"items":{}})", true, 0},
        {"another version text", R"({"version":"1.1","title":"T"})", true, 0},
        {"version without items", R"({"version":"https://jsonfeed.org/version/1.1","title":"T"})", false, 0},
        {"version, items not an array", R"({"version":"https://jsonfeed.org/version/1","items":{}})", false,
         0},
        {"items without version", R"({"items":[{"id":"a"}]})", false, 1},
        {"empty items", R"({"items":[]})", false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh feed for each row, so entries read in one row cannot count in the next.
        auto feed = std::make_shared<VellumFeed>(VellumFeedKind::json);
        const auto result = parseInto(feed, VellumFeedKind::json, QString::fromUtf8(row.text));
        const auto* error = errorOf(result);
        EXPECT_EQ(error != nullptr, row.fails);
        if (error) {
            // Each failing row, whether it holds bad JSON or a JSON value that is no feed, expects
            // the invalidFeed kind.
            EXPECT_EQ(error->kind, VellumFeedParserError::Kind::invalidFeed);
        }
        EXPECT_EQ(feed->entries().size(), row.entries);
    }
}

// A key lookup finds the first of duplicate keys, whatever its type.
TEST(VellumJSONFeedParser, TheFirstOfDuplicateKeysCounts) {
    // The first title is the number 1, so the title stays empty instead of taking "second". The
    // first items array, with one object, wins over the second, which has two.
    const auto feed = parsed(VellumFeedKind::json, R"({"title": 1, "title": "second",
 "items": [{"id": "a", "id": "b", "tags": ["x"], "tags": ["y", "z"],
            "attachments": [{"url": "https://j.org/1", "url": "https://j.org/2", "mime_type": "audio/x",
                             "size_in_bytes": 5, "size_in_bytes": 6}]}],
 "items": [{}, {}]})");
    EXPECT_EQ(feed->title(), "");
    ASSERT_EQ(feed->entries().size(), 1u);
    const auto& entry = *feed->entries()[0];
    EXPECT_EQ(entry.identifier(), "a");
    ASSERT_EQ(entry.categories().size(), 1u);
    EXPECT_EQ(entry.categories()[0]->term(), "x");
    ASSERT_EQ(entry.enclosures().size(), 1u);
    EXPECT_EQ(entry.enclosures()[0]->url(), QUrl("https://j.org/1"));
    // The attachment takes the first of each duplicate as well: url /1 and size 5, not /2 and 6.
    EXPECT_EQ(entry.enclosures()[0]->length(), 5);
}

// The reader skips what it does not use, but a fault there still makes the whole
// document no feed, and the feed keeps what it had.
TEST(VellumJSONFeedParser, AFaultAnywhereFailsTheDocument) {
    // deep stays within the nesting limit, and tooDeep, one level more, goes beyond it.
    const std::string deep = std::string(1022, '[') + "1" + std::string(1022, ']');
    const std::string tooDeep = std::string(1023, '[') + "1" + std::string(1023, ']');
    struct Row {
        std::string text;
        bool fails;
    } rows[] = {
        {R"({"title": "T", "other": [1,]})", true},
        {R"({"title": "T", "other": {"a" 1}})", true},
        {R"({"title": "T", "other": [tru]})", true},
        {R"({"title": "T", "other": "\x"})", true},
        {R"({"title": "T", "other": 1e400})", true},
        {R"({"title": "T", "other": 99999999999999999999999})", true},
        {R"({"title": "T", "title": [01]})", true},
        {R"({"title": "T", "items": [{"id": 3, "id": nul}]})", true},
        {R"({"title": "T", "items": [{"tags": ["a", [1 2]]}]})", true},
        {R"({"title": "T", "items": [{"attachments": [{"url": "u", "x": {"y": -}}]}]})", true},
        {R"({"title": "T", "items": []} x)", true},
        {R"({"title": "T", "items": []}})", true},
        // The root is level 1; a value nested deeper than 1024 levels is a fault.
        {R"({"title": "T", "items": [], "other": )" + deep + "}", false},
        {R"({"title": "T", "items": [], "other": )" + tooDeep + "}", true},
        {R"({"title": "T", "items": [], "other": [1, {"a": [null, false, -0.5e3, "\u00e9"]}]})", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text.substr(0, 80));
        // A fresh feed for each row, so a title set by an earlier row cannot make a later one
        // pass.
        auto feed = std::make_shared<VellumFeed>(VellumFeedKind::json);
        const auto result = parseInto(feed, VellumFeedKind::json, QString::fromUtf8(row.text.c_str()));
        EXPECT_EQ(errorOf(result) != nullptr, row.fails);
        // A failing row must leave the title empty even though "T" comes before the fault. Nothing
        // reaches the feed until the whole text has been checked.
        EXPECT_EQ(feed->title(), row.fails ? "" : "T");
    }
}
