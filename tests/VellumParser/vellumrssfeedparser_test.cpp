/*
 * Tests the RSS and RDF parser on small XML documents, checking the channel and item fields it
 * fills in. It also checks the rules the parser keeps: titles folded to one line, entity and CDATA
 * handling, and image and textInput children kept apart from the channel. Further cases cover
 * which date and which content source wins, which enclosures are kept, element names matched in
 * any case, and what a malformed document leaves behind. Most cases use parsed and look at the
 * returned feed. The encoding and error cases pass their own feed to parseInto, so they can read
 * both the error and the feed's partial state.
 */
#include <gtest/gtest.h>

#include "VellumParser/vellumrssfeedparser.h"
#include "parsehelpers.h"

using parsetest::errorOf;
using parsetest::parsed;

namespace {
// Builds a UTC QDateTime, so expected dates read as plain numbers.
QDateTime utc(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}
} // namespace

TEST(VellumRSSFeedParser, ReadsEveryFieldOfAnItem) {
    const auto feed = parsed(VellumFeedKind::rss, R"(<?xml version="1.0"?>
<rss version="2.0"><channel><title>Site &amp;amp; news</title><link>https://example.org/</link>
<description>About</description><language>de-DE</language>
<pubDate>Tue, 10 Jun 2003 04:00:00 GMT</pubDate><lastBuildDate>Wed, 11 Jun 2003 05:00:00 GMT</lastBuildDate>
<category>Tech</category>
<item><title>First &amp;lt;b&amp;gt;</title><link>https://example.org/1</link>
<description>&lt;p&gt;Body &amp;amp;amp;&lt;/p&gt;</description><guid>urn:1</guid>
<pubDate>Tue, 10 Jun 2003 09:41:01 GMT</pubDate><category>a</category><category>b</category>
<author>me@example.org</author>
<enclosure url="https://example.org/a.mp3" length="1234" type="audio/mpeg"/></item>
</channel></rss>)");
    // The channel title is written with &amp;amp;. The XML reader turns this into &amp;, and the
    // parser decodes it once more to &.
    EXPECT_EQ(feed->title(), "Site & news");
    EXPECT_EQ(feed->subtitle(), "About");
    EXPECT_EQ(feed->languageCode(), "de-DE");
    EXPECT_EQ(feed->datePublished(), utc(2003, 6, 10, 4, 0, 0));
    EXPECT_EQ(feed->dateUpdated(), utc(2003, 6, 11, 5, 0, 0));
    ASSERT_EQ(feed->categories().size(), 1u);
    EXPECT_EQ(feed->categories()[0]->label(), "Tech");
    EXPECT_EQ(feed->url(), QUrl("https://example.org/"));

    ASSERT_EQ(feed->entries().size(), 1u);
    const auto& entry = *feed->entries()[0];
    // The item title takes the same two steps: &amp;lt;b&amp;gt; reads as &lt;b&gt; after XML and
    // ends as <b>.
    EXPECT_EQ(entry.title(), "First <b>");
    EXPECT_EQ(entry.identifier(), "urn:1");
    ASSERT_EQ(entry.links().size(), 1u);
    EXPECT_EQ(entry.links()[0]->relation(), VellumLinkRelation::alternate);
    EXPECT_EQ(entry.url(), QUrl("https://example.org/1"));
    ASSERT_TRUE(entry.content());
    EXPECT_EQ(entry.content()->mimeType(), VellumContent::MIMEType::raw);
    // The description gets the same single extra decoding: after XML it holds &amp;amp;, which is
    // stored as &amp;.
    EXPECT_EQ(entry.content()->content(), "<p>Body &amp;</p>");
    EXPECT_FALSE(entry.summary()) << "only Atom feeds copy the content into the summary";
    EXPECT_EQ(entry.dateCreated(), utc(2003, 6, 10, 9, 41, 1));
    // Only pubDate is given, so the updated date equals the created one.
    EXPECT_EQ(entry.dateUpdated(), entry.dateCreated());
    EXPECT_EQ(entry.categories().size(), 2u);
    EXPECT_EQ(entry.copyright(), "me@example.org");
    ASSERT_EQ(entry.enclosures().size(), 1u);
    EXPECT_EQ(entry.enclosures()[0]->kind(), VellumEnclosure::Kind::audio);
    EXPECT_EQ(entry.enclosures()[0]->length(), 1234);
    // Each entry points back to the feed that holds it.
    EXPECT_EQ(entry.feed(), feed);
}

// A title is shown on one line: its line breaks and indentation go, other texts keep theirs.
TEST(VellumRSSFeedParser, TitlesAreOneLineOtherTextsKeepTheirBlanks) {
    // Tabs, CR LF and runs of spaces in a title become single spaces, and both ends are trimmed.
    const auto feed = parsed(VellumFeedKind::rss, "<rss><channel><title>\n\tThe\r\n  channel\t</title>"
                                                  "<item><title>\n  Two\n  lines &amp;nbsp;x </title>"
                                                  "<author> A\n B </author></item></channel></rss>");
    EXPECT_EQ(feed->title(), "The channel");
    ASSERT_EQ(feed->entries().size(), 1u);
    // The &amp;nbsp; text decodes to U+00A0, which survives the folding of line breaks.
    EXPECT_EQ(feed->entries()[0]->title(), QString::fromUtf8("Two lines \u00a0x"))
        << "U+00A0 is no line break";
    // The author keeps its leading blank, newline and trailing blank exactly.
    EXPECT_EQ(feed->entries()[0]->copyright(), " A\n B ");
}

TEST(VellumRSSFeedParser, CDATADescriptionDoesNotLeakIntoTheNextElement) {
    // The description holds a CDATA section with line breaks and spaces around it and inside it,
    // followed by an empty guid.
    const auto feed = parsed(VellumFeedKind::rss, R"(<rss><channel><item><title>T</title>
<description>
  <![CDATA[  <p>Hi</p>  ]]>
</description><guid></guid></item></channel></rss>)");
    ASSERT_EQ(feed->entries().size(), 1u);
    const auto& entry = *feed->entries()[0];
    ASSERT_TRUE(entry.content());
    // The blanks around the CDATA section and those at its own ends are dropped, leaving only
    // <p>Hi</p>.
    EXPECT_EQ(entry.content()->content(), "<p>Hi</p>");
    // An empty guid sets no identifier.
    EXPECT_EQ(entry.identifier(), "");
    EXPECT_EQ(entry.key(), "T") << "no guid and no link: the title is the key";
}

// An image and a text input carry a title, link and description of their own,
// before or after the channel's.
TEST(VellumRSSFeedParser, ImageAndTextInputChildrenAreNotTheChannels) {
    // The image comes before the channel's own title, link and description, and the textInput
    // comes after them.
    const auto feed = parsed(VellumFeedKind::rss, R"(<rss><channel>
<image><title>Logo</title><link>https://a.org/logo-page</link><url>https://a.org/l.png</url></image>
<title>Channel</title><link>https://a.org/</link><description>About</description>
<textInput><title>Search</title><description>Find</description><name>q</name><link>https://a.org/s</link></textInput>
<item><title>One</title></item></channel></rss>)");
    EXPECT_EQ(feed->title(), "Channel");
    EXPECT_EQ(feed->subtitle(), "About");
    // Neither the image's link nor the textInput's link is added: only the channel's own link is
    // kept.
    ASSERT_EQ(feed->links().size(), 1u);
    EXPECT_EQ(feed->url(), QUrl("https://a.org/"));
    ASSERT_EQ(feed->entries().size(), 1u);
    EXPECT_EQ(feed->entries()[0]->title(), "One");
}

TEST(VellumRSSFeedParser, RdfItemsBesideTheChannel) {
    const QDateTime before = QDateTime::currentDateTimeUtc();
    // In RDF the items are siblings of the channel, not its children; both are still read as
    // entries.
    const auto feed = parsed(VellumFeedKind::rdf, R"(<?xml version="1.0"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns="http://purl.org/rss/1.0/" xmlns:dc="http://purl.org/dc/elements/1.1/">
<channel rdf:about="https://r.org/"><title>RDF site</title><link>https://r.org/</link><description>D</description>
<items><rdf:Seq><rdf:li rdf:resource="https://r.org/1"/></rdf:Seq></items></channel>
<item rdf:about="https://r.org/1"><title>One</title><link>https://r.org/1</link><description>Text</description>
<dc:date>2003-06-10T04:00:00Z</dc:date></item>
<item rdf:about="https://r.org/2"><title>Two</title><link>https://r.org/2</link></item>
</rdf:RDF>)");
    EXPECT_EQ(feed->title(), "RDF site");
    EXPECT_EQ(feed->subtitle(), "D");
    ASSERT_EQ(feed->entries().size(), 2u);
    const auto& entry = *feed->entries()[0];
    EXPECT_EQ(entry.title(), "One");
    EXPECT_EQ(entry.url(), QUrl("https://r.org/1"));
    const QDateTime dcDate(QDate(2003, 6, 10), QTime(4, 0), Qt::UTC);
    // dc:date fills both the created and the updated dates.
    EXPECT_EQ(entry.dateCreated(), dcDate);
    EXPECT_EQ(entry.dateUpdated(), dcDate);
    EXPECT_GE(feed->entries()[1]->dateUpdated(), before) << "without a date the parse moment";
}

// dc:date dates an RSS item without pubDate; with both, pubDate counts, in either order.
TEST(VellumRSSFeedParser, DublinCoreDateWhenThereIsNoPubDate) {
    // Item a has only dc:date. Items b and c have both dates, in opposite orders, and both take
    // pubDate.
    const auto feed =
        parsed(VellumFeedKind::rss, R"(<rss xmlns:dc="http://purl.org/dc/elements/1.1/"><channel>
<item><title>a</title><dc:date>2020-01-02T03:04:05+01:00</dc:date></item>
<item><title>b</title><dc:date>2020-01-02T03:04:05Z</dc:date><pubDate>Tue, 10 Jun 2003 04:00:00 GMT</pubDate></item>
<item><title>c</title><pubDate>Tue, 10 Jun 2003 04:00:00 GMT</pubDate><dc:date>2020-01-02T03:04:05Z</dc:date></item>
</channel></rss>)");
    ASSERT_EQ(feed->entries().size(), 3u);
    // The +01:00 offset shifts 03:04:05 to 02:04:05 UTC.
    EXPECT_EQ(feed->entries()[0]->dateCreated(), QDateTime(QDate(2020, 1, 2), QTime(2, 4, 5), Qt::UTC));
    const QDateTime pubDate(QDate(2003, 6, 10), QTime(4, 0), Qt::UTC);
    EXPECT_EQ(feed->entries()[1]->dateUpdated(), pubDate);
    EXPECT_EQ(feed->entries()[2]->dateUpdated(), pubDate);
}

// WordPress and podcast feeds put the article in content:encoded and an excerpt in
// the description: the article is the content, the excerpt the summary.
TEST(VellumRSSFeedParser, EncodedContentIsTheContentAndTheDescriptionTheSummary) {
    // Each row's item elements are placed in an RSS item whose content namespace is declared. The
    // row gives the content and summary expected from them.
    struct Row {
        const char* what;
        const char* item;
        const char* content;
        const char* summary; // nullptr: none
    } rows[] = {
        {"description first",
         "<description>Short</description><content:encoded><![CDATA[<p>Long</p>]]>"
         "</content:encoded>",
         "<p>Long</p>", "Short"},
        {"content first",
         "<content:encoded>&lt;p&gt;Long&lt;/p&gt;</content:encoded>"
         "<description>Short</description>",
         "<p>Long</p>", "Short"},
        {"content alone", "<content:encoded><![CDATA[<p>Long</p>]]></content:encoded>", "<p>Long</p>",
         nullptr},
        {"blank content keeps the description",
         "<description>Short</description><content:encoded> "
         "</content:encoded>",
         "Short", nullptr},
        {"description alone", "<description>Short</description>", "Short", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto feed =
            parsed(VellumFeedKind::rss,
                   QStringLiteral("<rss xmlns:content=\"http://purl.org/rss/1.0/modules/content/\"><channel>"
                                  "<item><title>T</title>%1</item></channel></rss>")
                       .arg(QString::fromUtf8(row.item)));
        ASSERT_EQ(feed->entries().size(), 1u);
        const auto& entry = *feed->entries()[0];
        // Every row yields content: the description fills it when content:encoded is missing or
        // only blank.
        ASSERT_TRUE(entry.content());
        EXPECT_EQ(entry.content()->content(), QString::fromUtf8(row.content));
        // Content is raw whichever element it came from.
        EXPECT_EQ(entry.content()->mimeType(), VellumContent::MIMEType::raw);
        if (row.summary) {
            ASSERT_TRUE(entry.summary());
            EXPECT_EQ(entry.summary()->content(), QString::fromUtf8(row.summary));
        } else {
            EXPECT_FALSE(entry.summary());
        }
    }
}

TEST(VellumRSSFeedParser, ItemLinkWithHrefAddsASelfLinkToTheFeed) {
    // An href attribute on an item's link is taken as a self link of the feed, while the element's
    // text stays the item's url.
    const auto feed = parsed(
        VellumFeedKind::rss,
        R"(<rss><channel><item><link href="https://a.org/x">https://a.org/y</link></item></channel></rss>)");
    ASSERT_EQ(feed->links().size(), 1u);
    EXPECT_EQ(feed->links()[0]->relation(), VellumLinkRelation::self);
    EXPECT_EQ(feed->links()[0]->url(), QUrl("https://a.org/x"));
    ASSERT_EQ(feed->entries().size(), 1u);
    EXPECT_EQ(feed->entries()[0]->url(), QUrl("https://a.org/y"));
}

TEST(VellumRSSFeedParser, EnclosureAttributes) {
    // count is how many enclosures the item should end with. length and kind are checked only when
    // it is one.
    struct Row {
        const char* what;
        const char* attributes;
        int count;
        qint64 length;
        VellumEnclosure::Kind kind;
    } rows[] = {
        {"complete audio", R"(url="https://a.org/a" length="10" type="AUDIO/mp3")", 1, 10,
         VellumEnclosure::Kind::audio},
        {"video", R"(url="https://a.org/a" length="10" type="video/mp4")", 1, 10,
         VellumEnclosure::Kind::video},
        {"image is other", R"(url="https://a.org/a" length="10" type="image/png")", 1, 10,
         VellumEnclosure::Kind::other},
        {"length with letters reads 0", R"(url="https://a.org/a" length="12a" type="audio/mp3")", 1, 0,
         VellumEnclosure::Kind::audio},
        {"no length attribute: ignored", R"(url="https://a.org/a" type="audio/mp3")", 0, 0,
         VellumEnclosure::Kind::other},
        {"no type attribute: ignored", R"(url="https://a.org/a" length="1")", 0, 0,
         VellumEnclosure::Kind::other},
        {"url with a blank: ignored", R"(url="https://a.org/a b" length="1" type="audio/mp3")", 0, 0,
         VellumEnclosure::Kind::other},
        {"empty url: ignored", R"(url="" length="1" type="audio/mp3")", 0, 0, VellumEnclosure::Kind::other},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The attributes are inserted into an empty enclosure element. A row without length or
        // type, or with an empty url or a url containing a blank, must give no enclosure.
        const auto feed = parsed(VellumFeedKind::rss,
                                 QStringLiteral("<rss><channel><item><enclosure %1/></item></channel></rss>")
                                     .arg(QString::fromUtf8(row.attributes)));
        ASSERT_EQ(feed->entries().size(), 1u);
        const auto& enclosures = feed->entries()[0]->enclosures();
        ASSERT_EQ(enclosures.size(), static_cast<size_t>(row.count));
        if (row.count == 1) {
            EXPECT_EQ(enclosures[0]->length(), row.length);
            EXPECT_EQ(enclosures[0]->kind(), row.kind);
        }
    }
}

TEST(VellumRSSFeedParser, UnknownDateLeavesTheParseMoment) {
    // Taken before the parse, so dates left at the parse moment compare at or after it.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const auto feed = parsed(VellumFeedKind::rss,
                             "<rss><channel><item><pubDate>yesterday</pubDate></item></channel></rss>");
    ASSERT_EQ(feed->entries().size(), 1u);
    // The unreadable pubDate sets neither date, so both stay at the parse moment.
    EXPECT_GE(feed->entries()[0]->dateCreated(), before);
    EXPECT_GE(feed->entries()[0]->dateUpdated(), before);
}

TEST(VellumRSSFeedParser, ElementNamesMatchInAnyCaseButNotWithAPrefix) {
    // Uppercase RSS, CHANNEL and TITLE still match. The prefixed x:link, in another namespace, is
    // not taken as the channel link.
    const auto feed = parsed(
        VellumFeedKind::rss,
        R"(<RSS><CHANNEL xmlns:x="urn:x"><TITLE>Upper</TITLE><x:link>https://x.org/</x:link></CHANNEL></RSS>)");
    EXPECT_EQ(feed->title(), "Upper");
    EXPECT_TRUE(feed->links().empty());
}

TEST(VellumRSSFeedParser, CharactersBeyondLatin1SurviveWhateverTheEncoding) {
    // The text was decoded from ISO Latin 1 and carries that declaration; the reader
    // still sees every character, also those no Latin-1 byte can hold.
    auto feed = std::make_shared<VellumFeed>(VellumFeedKind::rss);
    // The text is already a QString with an ISO-8859-1 declaration, and the Latin1 converter is
    // passed as the last argument.
    const auto result = parsetest::parseInto(
        feed, VellumFeedKind::rss,
        QString::fromUtf8(
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><rss><channel><title>Café € 日本 😀</title>"
            "</channel></rss>"),
        QStringConverter::Latin1);
    ASSERT_FALSE(errorOf(result));
    // The title must equal the original string, so the euro sign, the CJK characters and the emoji
    // may not be replaced or lost.
    EXPECT_EQ(feed->title(), QString::fromUtf8("Café € 日本 😀"));
}

TEST(VellumRSSFeedParser, MalformedDocumentKeepsTheEntriesReadBeforeTheError) {
    // The second item is broken by </oops> before its own </title> closes.
    auto feed = std::make_shared<VellumFeed>(VellumFeedKind::rss);
    const auto result = parsetest::parseInto(
        feed, VellumFeedKind::rss,
        "<rss><channel><item><title>A</title></item><item><title>B</oops></item></channel></rss>");
    const auto* error = errorOf(result);
    ASSERT_TRUE(error);
    // A fault in the XML itself is a parseError, unlike the invalidFeed kind used for documents
    // that are no feed.
    EXPECT_EQ(error->kind, VellumFeedParserError::Kind::parseError);
    ASSERT_TRUE(error->parserError);
    EXPECT_FALSE(error->parserError->isEmpty());
    // Item A, finished before the fault, stays in the feed, and item B is not added.
    ASSERT_EQ(feed->entries().size(), 1u);
    EXPECT_EQ(feed->entries()[0]->title(), "A");
}
