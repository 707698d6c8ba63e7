/*
 * Tests check how the feed readers fill a VellumFeed that may already hold entries: merging fresh
 * entries with earlier ones by key, failures that end a parse before the feed changes, feed links
 * and categories over repeated parses, a reader of one format filling a feed of another kind,
 * hostile XML, and dropping U+0000. The helpers build earlier entries dated t1 and small RSS
 * documents. parseInto runs a reader of the given kind over the text, and errorOf pulls the error,
 * if any, out of its result. Each test builds its own feed, so only the constants are shared.
 */
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "VellumParser/vellumopmlfeedparser.h"
#include "parsehelpers.h"
#include "support/hostilexml.h"

using parsetest::errorOf;
using parsetest::parseInto;

namespace {
// Every earlier entry is dated t1. t1Text is the same moment as a pubDate string, and t2Text is
// one day later, so parsed items are either equal to or newer than what the feed holds.
const QDateTime t1(QDate(2020, 1, 1), QTime(10, 0), Qt::UTC);
const QString t1Text = QStringLiteral("Wed, 01 Jan 2020 10:00:00 GMT");
const QString t2Text = QStringLiteral("Thu, 02 Jan 2020 10:00:00 GMT");

// Builds an entry as it stands before a refresh: identifier, title, date t1 and the given read
// state. This is the data the merge compares parsed items against.
VellumEntryPtr earlierEntry(const QString& id, const QString& title, VellumEntry::State state) {
    auto entry = std::make_shared<VellumEntry>();
    entry->setIdentifier(id);
    entry->setTitle(title);
    entry->setDateUpdated(t1);
    entry->setState(state);
    return entry;
}

// An empty date leaves out pubDate entirely rather than writing an empty element, so the parser
// must pick a date on its own.
QString item(const QString& guid, const QString& title, const QString& date) {
    QString text = QStringLiteral("<item><guid>%1</guid><title>%2</title>").arg(guid, title);
    if (!date.isEmpty())
        text += QStringLiteral("<pubDate>%1</pubDate>").arg(date);
    return text + QStringLiteral("</item>");
}

QString rss(const QString& items) {
    return QStringLiteral("<rss><channel><link>https://a.org/</link>%1</channel></rss>").arg(items);
}

// A missing key records a non-fatal failure and returns unread, so the table loop goes on and
// reports every row.
VellumEntry::State stateOf(const VellumFeed& feed, const QString& key) {
    for (const auto& entry : feed.entries()) {
        if (entry->key() == key)
            return entry->state();
    }
    ADD_FAILURE() << "no entry " << key.toStdString();
    return VellumEntry::State::unread;
}
} // namespace

// Traced per row: "newer" has date t2 > t1 and the same title, so it stays read. "unchanged-date"
// is not newer, so it is unread. "retitled" has a new title, so it is unread. "twice" takes the
// state of the later of its two earlier copies, which is read. "brand-new" has no earlier copy, so
// it is unread.
TEST(VellumFeedParser, MergeKeepsReadStateOnlyForNewerCopiesWithTheSameTitle) {
    auto feed = std::make_shared<VellumFeed>(VellumFeedKind::rss);
    feed->entries() = {
        earlierEntry("newer", "Same", VellumEntry::State::read),
        earlierEntry("unchanged-date", "Same", VellumEntry::State::read),
        earlierEntry("retitled", "Old title", VellumEntry::State::read),
        earlierEntry("no-date", "Same", VellumEntry::State::read),
        // Two earlier entries under one key: the later one counts.
        earlierEntry("twice", "Same", VellumEntry::State::unread),
        earlierEntry("twice", "Same", VellumEntry::State::read),
    };
    const auto result = parseInto(feed, VellumFeedKind::rss,
                                  rss(item("newer", "Same", t2Text) + item("unchanged-date", "Same", t1Text) +
                                      item("retitled", "New title", t2Text) + item("no-date", "Same", {}) +
                                      item("twice", "Same", t2Text) + item("brand-new", "Same", t2Text)));
    ASSERT_FALSE(errorOf(result));
    // Six earlier entries, two of them sharing the key "twice", and six parsed items give six
    // entries, so the earlier list was not appended to.
    ASSERT_EQ(feed->entries().size(), 6u) << "the earlier entries are replaced, not kept";
    struct Row {
        const char* key;
        VellumEntry::State state;
    } rows[] = {
        {"newer", VellumEntry::State::read},
        {"unchanged-date", VellumEntry::State::unread},
        {"retitled", VellumEntry::State::unread},
        {"no-date", VellumEntry::State::read}, // the parse moment is newer than t1
        {"twice", VellumEntry::State::read},
        {"brand-new", VellumEntry::State::unread},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(stateOf(*feed, row.key), row.state);
    }
}

// Every row starts the feed with one read entry and expects it still to be there, whatever the
// error kind.
TEST(VellumFeedParser, EarlyFailuresCompleteOnceAndLeaveTheFeedAlone) {
    // Recognition's bound is the readers' bound: one byte beyond it is never read.
    const QString tooLarge = rss(item("a", QString(VellumFeedParser::maximumDocumentBytes, u'a'), {}));
    const QString tooLargeJson = QStringLiteral("{\"items\": [], \"title\": \"%1\"}")
                                     .arg(QString(VellumFeedParser::maximumDocumentBytes, u'a'));
    struct Row {
        const char* what;
        VellumFeedKind feedKind;
        VellumFeedKind readerKind;
        QString text;
        VellumFeedParserError::Kind expected;
        bool hasParserMessage;
    } rows[] = {
        {"empty text",
         VellumFeedKind::rss,
         VellumFeedKind::rss,
         {},
         VellumFeedParserError::Kind::emptyString,
         false},
        {"empty text, JSON",
         VellumFeedKind::json,
         VellumFeedKind::json,
         {},
         VellumFeedParserError::Kind::emptyString,
         false},
        {"html feed to the RSS reader", VellumFeedKind::html, VellumFeedKind::rss, rss({}),
         VellumFeedParserError::Kind::invalidFeed, false},
        {"opml feed to the Atom reader", VellumFeedKind::opml, VellumFeedKind::atom, "<feed/>",
         VellumFeedParserError::Kind::invalidFeed, false},
        {"opml feed to the JSON reader", VellumFeedKind::opml, VellumFeedKind::json, "{}",
         VellumFeedParserError::Kind::invalidFeed, false},
        {"unknown feed", VellumFeedKind::unknown, VellumFeedKind::rss, rss({}),
         VellumFeedParserError::Kind::invalidFeed, false},
        {"OPML reader with an RSS feed", VellumFeedKind::rss, VellumFeedKind::opml, "<opml/>",
         VellumFeedParserError::Kind::invalidFeed, false},
        {"beyond the document bound", VellumFeedKind::rss, VellumFeedKind::rss, tooLarge,
         VellumFeedParserError::Kind::parseError, true},
        {"beyond the document bound, JSON", VellumFeedKind::json, VellumFeedKind::json, tooLargeJson,
         VellumFeedParserError::Kind::parseError, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto feed = std::make_shared<VellumFeed>(row.feedKind);
        feed->entries().push_back(earlierEntry("kept", "Kept", VellumEntry::State::read));
        // The feed's own kind and the reader's kind differ in most rows, and a mismatch is
        // expected to give invalidFeed, not parseError.
        const auto result = parseInto(feed, row.readerKind, row.text);
        const auto* error = errorOf(result);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind, row.expected);
        // Only the two oversized rows carry a parser message. Empty text and kind mismatches fail
        // without one.
        EXPECT_EQ(error->parserError.has_value(), row.hasParserMessage);
        EXPECT_EQ(feed->entries().size(), 1u);
    }
}

// Unlike the mismatches in the table above, a JSON feed given to the RSS reader yields parseError,
// yet still with no parser message.
TEST(VellumFeedParser, XmlReaderGivenAJsonFeedHasNoParserToRun) {
    auto feed = std::make_shared<VellumFeed>(VellumFeedKind::json);
    const auto result = parseInto(feed, VellumFeedKind::rss, rss(item("a", "A", {})));
    const auto* error = errorOf(result);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, VellumFeedParserError::Kind::parseError);
    EXPECT_FALSE(error->parserError);
}

// The first document is parsed twice and the links and categories stay at one each. The second
// parse then replaces the address with its own link.
TEST(VellumFeedParser, FeedLinksAndCategoriesFollowTheLatestParse) {
    auto feed = std::make_shared<VellumFeed>(VellumFeedKind::rss);
    const QString first = "<rss><channel><link>https://old.org/</link><category>c</category></channel></rss>";
    const QString second =
        "<rss><channel><link>https://new.org/</link><category>c</category></channel></rss>";
    ASSERT_FALSE(errorOf(parseInto(feed, VellumFeedKind::rss, first)));
    ASSERT_FALSE(errorOf(parseInto(feed, VellumFeedKind::rss, first)));
    EXPECT_EQ(feed->links().size(), 1u) << "refreshing the same document does not grow the links";
    EXPECT_EQ(feed->categories().size(), 1u);
    ASSERT_FALSE(errorOf(parseInto(feed, VellumFeedKind::rss, second)));
    EXPECT_EQ(feed->url(), QUrl("https://new.org/"));
}

TEST(VellumFeedParser, AtomReaderFillsAFeedMadeForRss) {
    // The session keeps its feed when the address starts serving another format; the
    // summary copy depends on the feed's kind, not the document's.
    auto feed = std::make_shared<VellumFeed>(VellumFeedKind::rss);
    // The Atom reader works on a feed whose kind is rss.
    const auto result = parseInto(feed, VellumFeedKind::atom,
                                  "<feed><entry><id>1</id><content type='html'>x</content></entry></feed>");
    ASSERT_FALSE(errorOf(result));
    ASSERT_EQ(feed->entries().size(), 1u);
    // The html content lands in content and no summary is made.
    EXPECT_TRUE(feed->entries()[0]->content());
    EXPECT_FALSE(feed->entries()[0]->summary());
}

// Hostile XML: nothing is expanded, nothing is loaded; a declared entity makes the
// parse fail, an entity left to an external DTD is only dropped.
TEST(VellumFeedParser, HostileDocumentsNeitherExpandNorLoad) {
    // The fixture is built around secretMarker, and isValid must hold before any document is used.
    // wasContacted at the end checks that no parse fetched anything from it.
    hostilexml::Fixture hostile(hostilexml::secretMarker);
    ASSERT_TRUE(hostile.isValid());
    const struct Reader {
        VellumFeedKind kind;
        QByteArray root;
        QByteArray skeleton;
    } readers[] = {
        {VellumFeedKind::rss, "rss", "<rss><channel><title>Before @REF@</title></channel></rss>"},
        {VellumFeedKind::atom, "feed",
         "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>Before @REF@</title></feed>"},
    };
    for (const Reader& reader : readers) {
        // The fixture gives one document per Attack kind for each root and skeleton. Each
        // document's name goes into the trace.
        for (const auto& document : hostile.documents(reader.root, reader.skeleton)) {
            SCOPED_TRACE(reader.root.toStdString() + ": " + document.name);
            auto feed = std::make_shared<VellumFeed>(reader.kind);
            const auto result = parseInto(feed, reader.kind, QString::fromUtf8(document.text));
            const auto* error = errorOf(result);
            using hostilexml::Attack;
            // Only these three kinds must fail with parseError. The others must parse without
            // error, with nothing expanded or loaded.
            const bool fails = document.attack == Attack::billionLaughs ||
                               document.attack == Attack::externalEntity ||
                               document.attack == Attack::parameterEntity;
            if (fails) {
                ASSERT_TRUE(error);
                EXPECT_EQ(error->kind, VellumFeedParserError::Kind::parseError);
            } else {
                EXPECT_FALSE(error);
                // The include element ends the title's collection.
                if (document.attack != Attack::xinclude) {
                    EXPECT_TRUE(feed->title().startsWith(u"Before")) << feed->title().toStdString();
                }
            }
            // Whatever the outcome, the title neither holds the marker nor grows past 100
            // characters, which would show that an entity was expanded.
            EXPECT_FALSE(feed->title().contains(QLatin1String(hostilexml::secretMarker)));
            EXPECT_LT(feed->title().size(), 100);
        }
    }
    EXPECT_FALSE(hostile.wasContacted());
}

// No text a reader keeps holds U+0000: XML forbids it and the library files cannot
// store it. Zero bytes in the text and JSON's "\u0000" escape alike.
TEST(VellumFeedParser, NoParsedTextHoldsU0000) {
    struct Row {
        VellumFeedKind kind;
        QByteArray text;
    };
    // A one-byte array built with an explicit length, since a plain literal would end at the zero.
    const QByteArray nul("\0", 1);
    const Row rows[] = {
        {VellumFeedKind::rss, "<rss><channel><title>a" + nul + "b</title><item><guid>i" + nul +
                                  "d</guid><title>c" + nul + "d</title><description>e" + nul +
                                  "f</description><category>g" + nul + "h</category></item></channel></rss>"},
        {VellumFeedKind::rdf, "<rdf:RDF><channel><title>a" + nul + "b</title></channel><item><title>c" + nul +
                                  "d</title><description>e" + nul + "f</description></item></rdf:RDF>"},
        {VellumFeedKind::atom, "<feed><title>a" + nul + "b</title><entry><id>i" + nul + "d</id><title>c" +
                                   nul + "d</title><content>e" + nul + "f</content><summary>e" + nul +
                                   "f</summary><category term=\"g" + nul + "h\"/></entry></feed>"},
        {VellumFeedKind::json,
         R"({"version":"https://jsonfeed.org/version/1.1","title":"a\u0000b","items":[{"id":"i\u0000d",)"
         R"("title":"c\u0000d","content_text":"e\u0000f","summary":"e\u0000f","tags":["g\u0000h"]}]})"},
    };
    const auto holdsNul = [](const QString& text) { return text.contains(QChar(u'\0')); };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.kind));
        auto feed = std::make_shared<VellumFeed>(row.kind);
        bool succeeded = false;
        // Goes through makeFeedParser with the raw bytes and UTF-8, and the callback only notes
        // whether the result holds a feed.
        makeFeedParser(row.kind, feed, row.text, QStringConverter::Utf8)
            ->parse([&](const VellumFeedParser::Result& result) {
                succeeded = std::holds_alternative<VellumFeedPtr>(result);
            });
        ASSERT_TRUE(succeeded);
        // "a", zero, "b" reading as "ab" shows the zero is dropped, not replaced by another
        // character.
        EXPECT_EQ(feed->title(), "ab");
        ASSERT_EQ(feed->entries().size(), 1u);
        const VellumEntry& entry = *feed->entries().front();
        EXPECT_EQ(entry.title(), "cd");
        EXPECT_FALSE(holdsNul(entry.identifier()));
        // Content and summary are optional, so they are checked only when present.
        EXPECT_FALSE(entry.content() && holdsNul(entry.content()->content()));
        EXPECT_FALSE(entry.summary() && holdsNul(entry.summary()->content()));
        for (const auto& category : entry.categories())
            EXPECT_FALSE(holdsNul(category->term()) || holdsNul(category->label()));
    }
}
