/*
 * Tests feed kind detection, where a detector names a fetched text's kind and hands back either
 * that text or a rewrite for the readers to parse. A rewrite is a well-formed document that opens
 * with a UTF-8 declaration. detected() runs either detector with feed logging on and stdout
 * captured, and returns the text to parse along with the kind and any printed message.
 * Table-driven suites pin the kind, hand-back and message for each text. Further tests check that
 * rewrites keep texts exactly and expand references, that hostile, oversized or attribute-heavy
 * input is refused, and that the quick path, the rewrite and recogniseFeed's single pass give the
 * same reader output.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <libxml/parser.h>

#include "VellumParser/feedkinddetection.h"
#include "VellumParser/vellumfeedparser.h"
#include "feeddump.h"
#include "pageopenings.h"
#include "support/hostilexml.h"
#include "platform/logging.h"
#include "support/debugcategory.h"
#include "support/stdoutcapture.h"

namespace {

// How the text to parse must relate to the input: identical, or different while opening with the
// UTF-8 declaration and passing a strict parse.
enum class Handback { asFetched, rewritten };

// One detection row; printed is compared with the whole stdout capture, trailing newline included.
struct DetectionCase {
    const char* name;
    const char* text;
    VellumFeedKind expected;
    Handback handback;
    const char* printed; // nullptr: nothing printed
};

// Lets gtest print a failing row by its name alone.
void PrintTo(const DetectionCase& row, std::ostream* out) {
    *out << row.name;
}

// Prefixes split the kinds: a prefixed Atom root stays unknown, while a prefixed rdf root is rdf.
// A root with no known name, such as urlset, is unknown but still handed back silently. Only the
// empty text prints a message.
const DetectionCase detectionCases[] = {
    // JSON: any object or array, handed back as it is.
    {"JsonObject", R"({"version": "https://jsonfeed.org/version/1.1", "items": []})", VellumFeedKind::json,
     Handback::asFetched, nullptr},
    {"JsonArray", "[1, 2, 3]", VellumFeedKind::json, Handback::asFetched, nullptr},
    {"JsonObjectNotAFeed", R"({"a": 1})", VellumFeedKind::json, Handback::asFetched, nullptr},
    {"JsonAfterWhiteSpace", " \t\r\n{\"a\": [1]}", VellumFeedKind::json, Handback::asFetched, nullptr},
    // JSON with a fault anywhere, however deep, or with text after it is no JSON.
    {"JsonFaultDeepInside", R"([1, {"a": [null, tru]}])", VellumFeedKind::unknown, Handback::asFetched,
     nullptr},
    {"JsonTrailingText", R"({"a": 1} x)", VellumFeedKind::unknown, Handback::asFetched, nullptr},
    // A JSON string or number is no document at all.
    {"JsonString", R"("just a string")", VellumFeedKind::unknown, Handback::asFetched, nullptr},
    {"JsonNumber", "42", VellumFeedKind::unknown, Handback::asFetched, nullptr},
    // The XML formats, by root element; clean documents go to the readers as fetched.
    {"RssWithDeclaration", "<?xml version=\"1.0\"?>\n<rss version=\"2.0\"><channel/></rss>",
     VellumFeedKind::rss, Handback::asFetched, nullptr},
    {"RssInCapitals", "<RSS><channel/></RSS>", VellumFeedKind::rss, Handback::asFetched, nullptr},
    {"RssAfterComment", "<!-- generated --><rss/>", VellumFeedKind::rss, Handback::asFetched, nullptr},
    {"Rdf", "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><channel/></rdf:RDF>",
     VellumFeedKind::rdf, Handback::asFetched, nullptr},
    {"Atom", "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>t</title></feed>", VellumFeedKind::atom,
     Handback::asFetched, nullptr},
    {"PrefixedAtomNotRecognised", "<a:feed xmlns:a=\"http://www.w3.org/2005/Atom\"/>",
     VellumFeedKind::unknown, Handback::asFetched, nullptr},
    {"Opml", "<opml version=\"2.0\"><body><outline text=\"a\"/></body></opml>", VellumFeedKind::opml,
     Handback::asFetched, nullptr},
    {"Sitemap", "<urlset><url><loc>http://x/</loc></url></urlset>", VellumFeedKind::unknown,
     Handback::asFetched, nullptr},
    // A page is known by its opening and handed back as fetched: discovery reads it so.
    {"HtmlWithDocumentType",
     "<!DOCTYPE html>\n<html><head><title>x</title></head><body><p>a<br>b</body></html>",
     VellumFeedKind::html, Handback::asFetched, nullptr},
    // A document type, broken markup or an undeclared prefix takes the rewrite.
    {"UndeclaredPrefixedRoot", "<rdf:RDF><channel/></rdf:RDF>", VellumFeedKind::rdf, Handback::rewritten,
     nullptr},
    // Nodes recovery keeps but XML cannot write back are left out (found by fuzzing).
    {"BrokenDeclaration", "<?xml*version=\"1.0\"?>\n<rss/>", VellumFeedKind::rss, Handback::rewritten,
     nullptr},
    {"CommentWithDoubleHyphen", "<rss><!-- a -- b --><channel/></rss>", VellumFeedKind::rss,
     Handback::rewritten, nullptr},
    {"UnsupportedVersion", "<?xml version=\"2.0\"?><rss/>", VellumFeedKind::rss, Handback::rewritten,
     nullptr},
    {"Version11", "<?xml version=\"1.1\"?><rss/>", VellumFeedKind::rss, Handback::rewritten, nullptr},
    {"RepeatedAttribute", "<rss><link href=\"/a\" href=\"/b\"/></rss>", VellumFeedKind::rss,
     Handback::rewritten, nullptr},
    {"ReferenceInNamespaceAddress", "<!DOCTYPE r [<!ENTITY a \"x\">]><rss xmlns=\"u&a;<\"/>",
     VellumFeedKind::rss, Handback::rewritten, nullptr},
    // No element: unknown without a message.
    {"PlainText", "no markup here", VellumFeedKind::unknown, Handback::asFetched, nullptr},
    {"OnlyDeclaration", "<?xml version=\"1.0\"?>", VellumFeedKind::unknown, Handback::asFetched, nullptr},
    // Nothing to parse: the message.
    {"Empty", "", VellumFeedKind::unknown, Handback::asFetched, "Could not parse feed: Document is empty\n"},
};

// Empty fixture for the detection table.
class DetectFeedKind : public ::testing::TestWithParam<DetectionCase> {};

// A strict parse (no recovery) of the text handed to the readers.
bool isWellFormed(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // NONET blocks network loads, and the two silencing flags keep libxml2 from printing into the
    // captured output. With no recovery flag, any fault makes xmlReadMemory return null.
    xmlDocPtr doc = xmlReadMemory(utf8.constData(), static_cast<int>(utf8.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlFreeDoc(doc);
    // The pointer is only compared with null after the free, never dereferenced.
    return doc != nullptr;
}

using Detector = VellumFeedKind (*)(const QString&, QString&);

// textToParse starts as a copy of the input, so a detector that leaves it alone hands back the
// fetched text unchanged. kind and printed are optional outputs, filled only when given.
QString detected(const QString& text, VellumFeedKind* kind = nullptr, QString* printed = nullptr,
                 Detector detector = detectFeedKind) {
    QString textToParse = text;
    // Created before the detector runs, so its debug messages are on and go into the capture.
    const testsupport::DebugCategoryOn debugOn(platform::logging::feed());
    testsupport::StdoutCapture capture;
    const VellumFeedKind result = detector(text, textToParse);
    if (kind)
        *kind = result;
    // The capture is read after the call and holds only what the detector printed.
    if (printed)
        *printed = capture.text();
    return textToParse;
}

} // namespace

TEST_P(DetectFeedKind, NamesTheKindAndHandsBackTheTextToParse) {
    const DetectionCase& row = GetParam();
    const QString text = QString::fromUtf8(row.text);
    // kind and printed are overwritten by detected(), so their starting values do not decide the
    // result.
    VellumFeedKind kind = VellumFeedKind::unknown;
    QString printed;
    const QString textToParse = detected(text, &kind, &printed);
    EXPECT_EQ(kind, row.expected);
    EXPECT_EQ(printed, row.printed ? QString::fromUtf8(row.printed) : QString());
    // A different text alone is not enough for rewritten rows: the readers get it instead of the
    // fetched text, so it must open with the UTF-8 declaration and parse without recovery.
    if (row.handback == Handback::asFetched) {
        EXPECT_EQ(textToParse, text);
    } else {
        EXPECT_NE(textToParse, text);
        EXPECT_TRUE(textToParse.startsWith(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"))
            << textToParse.toStdString();
        EXPECT_TRUE(isWellFormed(textToParse)) << textToParse.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DetectFeedKind, ::testing::ValuesIn(detectionCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Matching uses the lower-cased name: rss and RSS both match, and any name beginning with rdf is
// rdf, as "rdfanything" shows. A prefixed feed is not atom, and rss2 or an empty name is unknown.
TEST(FeedKindForRootElement, TestsTheLowerCasedNameInOrder) {
    const std::pair<const char*, VellumFeedKind> rows[] = {
        {"rss", VellumFeedKind::rss},           {"RSS", VellumFeedKind::rss},
        {"rdf:RDF", VellumFeedKind::rdf},       {"rdfanything", VellumFeedKind::rdf},
        {"feed", VellumFeedKind::atom},         {"Feed", VellumFeedKind::atom},
        {"atom:feed", VellumFeedKind::unknown}, {"html", VellumFeedKind::html},
        {"HTML", VellumFeedKind::html},         {"opml", VellumFeedKind::opml},
        {"rss2", VellumFeedKind::unknown},      {"", VellumFeedKind::unknown},
    };
    for (const auto& [name, kind] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(feedKindForRootElement(QString::fromUtf8(name)), kind);
    }
}

// The readers keep the white space around texts, so the re-written document
// must carry the same texts, attributes and elements, with nothing added.
TEST(DetectFeedKindRewrite, KeepsTextsAndAttributesExactly) {
    // The declared ISO-8859-1 must not be applied again to the already decoded text, so é comes
    // out as it went in. CDATA keeps its bare ampersands, and &amp; in text stays escaped.
    const QString text =
        QString::fromUtf8("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                          "<rss version=\"2.0\"><channel><title>  Caf\xc3\xa9\n  news </title>"
                          "<item><description><![CDATA[<p>a && b</p>]]></description>"
                          "<link>http://example.com/?a=1&amp;b=2</link></item></channel></rss>");
    // Calls the rewriting detector directly, so even this clean document is rewritten.
    const QString out = detected(text, nullptr, nullptr, detectFeedKindByRewriting);
    EXPECT_TRUE(out.contains(QString::fromUtf8("<title>  Caf\xc3\xa9\n  news </title>")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(u"<![CDATA[<p>a && b</p>]]>")) << out.toStdString();
    EXPECT_TRUE(out.contains(u"<link>http://example.com/?a=1&amp;b=2</link>")) << out.toStdString();
    // This exact run shows that nothing, neither white space nor namespace declarations, is added
    // between the root, channel and title.
    EXPECT_TRUE(out.contains(u"<rss version=\"2.0\"><channel><title>")) << out.toStdString();
    EXPECT_TRUE(isWellFormed(out));
}

// Real pages carry HTML references, bare ampersands and upper-case hexadecimal
// references; recovery would drop the first, mangle the second and keep "X41;" of
// the third.
TEST(DetectFeedKindRewrite, KeepsHtmlReferencesAndBareAmpersands) {
    // The named HTML references become the characters they name, and &amp; stays. A bare & and
    // &unknownname; get their ampersand escaped, and the numeric references, decimal and
    // upper-case hexadecimal, become characters.
    const QString text = QStringLiteral(
        "<rss><channel><title>a&nbsp;b &copy; &hellip; &amp; x & y &unknownname; &#8217;&#X41;</title>"
        "<link href=\"/feed?a=1&b=2\"/></channel></rss>");
    const QString out = detected(text);
    EXPECT_TRUE(out.contains(QString::fromUtf8("<title>a\xc2\xa0"
                                               "b \xc2\xa9 \xe2\x80\xa6 &amp; x &amp; y "
                                               "&amp;unknownname; \xe2\x80\x99"
                                               "A</title>")))
        << out.toStdString();
    // A bare ampersand in an attribute value is escaped the same way.
    EXPECT_TRUE(out.contains(u"href=\"/feed?a=1&amp;b=2\"")) << out.toStdString();
    EXPECT_TRUE(isWellFormed(out));
}

TEST(DetectFeedKindRewrite, WritesDeclaredEntitiesOutAndDropsTheDocumentType) {
    const QString text = QStringLiteral("<!DOCTYPE rss [<!ENTITY site \"Example <b>site</b>\">]>"
                                        "<rss><channel><title>&site; news</title></channel></rss>");
    // The internal entity is expanded with its markup, so <b> appears as an element in the title
    // and no DOCTYPE is needed afterwards.
    const QString out = detected(text);
    EXPECT_FALSE(out.contains(u"DOCTYPE")) << out.toStdString();
    EXPECT_TRUE(out.contains(u"<title>Example <b>site</b> news</title>")) << out.toStdString();
    EXPECT_TRUE(isWellFormed(out));
}

// Nested entities that would expand to gigabytes stop the parse at once; neither an
// external entity, a parameter entity, an external DTD nor an XInclude is read.
TEST(DetectFeedKindSafety, HostileDocumentsNeitherExpandNorLoad) {
    // isValid guards the fixture's setup; the final check asks it whether anything was contacted
    // during the whole loop.
    hostilexml::Fixture hostile(hostilexml::secretMarker);
    ASSERT_TRUE(hostile.isValid());
    for (const auto& document :
         hostile.documents("rss", "<rss><channel><title>Before @REF@</title></channel></rss>")) {
        SCOPED_TRACE(document.name);
        const QString text = QString::fromUtf8(document.text);
        // Both detectors are run, since either can produce the text the readers get.
        for (Detector detector : {detectFeedKind, detectFeedKindByRewriting}) {
            VellumFeedKind kind = VellumFeedKind::unknown;
            QString printed;
            const QString out = detected(text, &kind, &printed, detector);
            // An expansion bomb must stop detection: unknown kind, a parse-failure message and the
            // text handed back unchanged.
            if (document.attack == hostilexml::Attack::billionLaughs) {
                EXPECT_EQ(kind, VellumFeedKind::unknown);
                EXPECT_TRUE(printed.startsWith(u"Could not parse feed: ")) << printed.toStdString();
                EXPECT_EQ(out, text);
            } else {
                // Every other document must still read as rss without the marker text. Its output
                // may be at most 99 characters longer than the input, so nothing large was pulled
                // in.
                EXPECT_EQ(kind, VellumFeedKind::rss);
                EXPECT_FALSE(out.contains(QLatin1String(hostilexml::secretMarker))) << out.toStdString();
                EXPECT_LT(out.size(), text.size() + 100);
            }
        }
    }
    // Checked once, after every detector has run over every document.
    EXPECT_FALSE(hostile.wasContacted());
}

TEST(DetectFeedKindSafety, RefusesTextsBeyondTheSizeBound) {
    QString text = QStringLiteral("<rss><title>");
    // About 33 million characters, more than the bound the detector enforces, whose exact value
    // this test does not fix.
    text += QString(33 * 1024 * 1024, u'a');
    text += QStringLiteral("</title></rss>");
    // kind starts as rss, so the check proves the detector wrote unknown rather than leaving it
    // unset.
    VellumFeedKind kind = VellumFeedKind::rss;
    QString printed;
    detected(text, &kind, &printed);
    EXPECT_EQ(kind, VellumFeedKind::unknown);
    EXPECT_TRUE(printed.startsWith(u"Could not parse feed: ")) << printed.toStdString();
}

namespace {

// One clean-path row; takesCleanPath true means the quick detector must return the input
// unchanged.
struct CleanPathCase {
    const char* name;
    const char* text;
    bool takesCleanPath; // handed to the readers as fetched
};

void PrintTo(const CleanPathCase& row, std::ostream* out) {
    *out << row.name;
}

// References to carriage returns, line breaks and tabs, in text and in attributes, stay on the
// clean path, so the readers must treat them exactly as the rewrite does. Broken pages still count
// as clean, since no reader reads them.
const CleanPathCase cleanPathCases[] = {
    // Clean documents: the readers get the fetched text.
    {"Rss",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\" "
     "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
     "xmlns:content=\"http://purl.org/rss/1.0/modules/content/\">\n"
     "  <channel>\n    <title> Example &amp; news </title>\n    <link>http://example.com/</link>\n"
     "    <item>\n      <title>First &lt;one&gt;</title>\n      "
     "<link>http://example.com/1?a=1&amp;b=2</link>\n"
     "      <guid isPermaLink=\"false\">id-1</guid>\n      <dc:creator>Ann</dc:creator>\n"
     "      <pubDate>Mon, 14 Dec 2026 10:00:00 GMT</pubDate>\n"
     "      <description>Plain &quot;text&quot; &apos;here&apos;</description>\n"
     "    </item>\n    <item><title>Second</title><link>http://example.com/2</link>"
     "<enclosure url=\"http://example.com/a.mp3?x=1&amp;y=2\" length=\"12\" type=\"audio/mpeg\"/></item>\n"
     "  </channel>\n</rss>\n",
     true},
    {"Atom",
     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\" "
     "xml:base=\"http://example.org/\">\n  <title type=\"text\">Atom &amp; co</title>\n"
     "  <link rel=\"alternate\" href=\"/blog/\"/>\n  <id>urn:feed</id>\n"
     "  <updated>2026-12-14T10:00:00Z</updated>\n  <entry>\n    <title>One</title>\n"
     "    <link href=\"/one?a=1&amp;b=2\"/>\n    <id>urn:1</id>\n    "
     "<updated>2026-12-14T10:00:00Z</updated>\n"
     "    <summary type=\"html\">&lt;p&gt;Hello &amp;amp; bye&lt;/p&gt;</summary>\n"
     "    <content type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\"><p>Some <b>bold</b></p></div>"
     "</content>\n  </entry>\n</feed>",
     true},
    {"Rdf",
     "<?xml version=\"1.0\"?>\n<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
     "xmlns=\"http://purl.org/rss/1.0/\">\n  <channel rdf:about=\"http://example.com/\"><title>R</title>"
     "<link>http://example.com/</link></channel>\n  <item rdf:about=\"http://example.com/1\"><title>Item"
     "</title><link>http://example.com/1</link><description>d</description></item>\n</rdf:RDF>",
     true},
    {"Cdata",
     "<rss><channel><title><![CDATA[ Caf\xc3\xa9 <b>news</b> ]]></title><item><title>  <![CDATA[A & B]]>  "
     "</title><description><![CDATA[<p>one</p>]]>\n<![CDATA[<p>two</p>]]></description><summary>"
     "<![CDATA[x]]><!--c--><![CDATA[y]]></summary><link>http://example.com/c</link></item></channel></rss>",
     true},
    {"CharacterReferences",
     "<rss><channel><title>caf&#233; &#x2019;&#38;&#60;</title><item><title>a&#13;&#10;b&#9;c</title>"
     "<link>http://example.com/?a=1&#38;b=2</link><enclosure url=\"http://example.com/e?a&#38;b\" "
     "type=\"x&#10;y\"/><description attr=\"t&#9;u\">&#x1F600; done</description></item></channel></rss>",
     true},
    {"CarriageReturnsAndWhiteSpaceInAttributes",
     "<rss>\r\n<channel>\r\n<title>line one\r\nline two\rthree</title>\r\n<item><title>t</title>"
     "<link>http://example.com/r</link><enclosure url=\"http://example.com/\n  f.mp3\" type=\"a\tb\"/>"
     "</item></channel></rss>",
     true},
    {"Latin1Declaration",
     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<rss><channel><title>Caf\xc3\xa9 \xe2\x82\xac</title>"
     "<item><title>\xc3\xbc\xc3\xb1</title><link>http://example.com/l</link></item></channel></rss>",
     true},
    {"Bom",
     "\xef\xbb\xbf<?xml version=\"1.0\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>B</title>"
     "<entry><title>E</title><id>urn:e</id><content>c</content></entry></feed>",
     true},
    {"WellFormedHtmlPage",
     "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Page</title><link rel=\"alternate\" "
     "type=\"application/rss+xml\" href=\"/feed\"/></head><body><p>Hi</p></body></html>",
     true},
    // Anything a rewrite changes in meaning, or that needs recovery, takes it; a page
    // never does, since no reader reads it.
    {"DocumentType",
     "<?xml version=\"1.0\"?>\n<!DOCTYPE rss PUBLIC \"-//Netscape Communications//DTD RSS 0.91//EN\" "
     "\"http://my.netscape.com/publish/formats/rss-0.91.dtd\">\n<rss version=\"0.91\"><channel><title>T"
     "</title><item><title>I</title><link>http://example.com/d</link></item></channel></rss>",
     false},
    {"CustomEntity",
     "<!DOCTYPE rss [<!ENTITY site \"Example <b>site</b>\">]><rss><channel><title>&site; news</title>"
     "<item><title>&site;</title><link>http://example.com/e</link></item></channel></rss>",
     false},
    {"Malformed",
     "<rss><channel><title>a&nbsp;b & c</title><item><title>Unclosed<link>http://example.com/m</link>"
     "</item></channel></rss>",
     false},
    {"HtmlPage",
     "<!DOCTYPE html>\n<html><head><title>Page</title><link rel=alternate href=/feed></head>"
     "<body><p>a<br>b</body></html>",
     true},
    {"UndeclaredPrefix",
     "<rss><channel><title>T</title><item><dc:creator>Ann</dc:creator><title>I</title></item></channel></"
     "rss>",
     false},
    // The rewrite joins CDATA sections next to each other; the readers keep the last.
    {"AdjacentCdata",
     "<rss><channel><title>T</title><item><title><![CDATA[]]><![CDATA[one]]><![CDATA[]]></title>"
     "<description><![CDATA[<p>one</p>]]><![CDATA[<p>two</p>]]></description></item></channel></rss>",
     false},
    {"AmpersandInNamespaceAddress",
     "<rss xmlns:x=\"http://example.com/?a=1&amp;b=2\"><channel><title>T</title><item><title>I</title>"
     "</item></channel></rss>",
     false},
    {"Version11", "<?xml version=\"1.1\"?><rss><channel><title>T</title></channel></rss>", false},
    // A fault after entries were read: what the first pass read is dropped, not kept twice.
    {"LateFault",
     "<rss><channel><title>T</title><link>http://example.com/</link><item><title>One</title>"
     "<link>http://example.com/1</link></item><item><title>Two</title></item><item><title>Caf&eacute; "
     "&amp; more</title></item></channel></rss>",
     false},
    {"LateAdjacentCdata",
     "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>T</title><link rel=\"alternate\" "
     "href=\"http://e.org/\"/>"
     "<category term=\"c\"/><entry><id>1</id><title>One</title></entry><entry><id>2</id>"
     "<title><![CDATA[a]]><![CDATA[b]]></title></entry></feed>",
     false},
};

// kind starts as unknown; for a kind without a reader, result stays empty.
struct ReaderOutcome {
    VellumFeedKind kind = VellumFeedKind::unknown;
    QString textToParse;
    QString result; // the reader's error or the feed's dump
};

// The parser's result as the golden files write it: the feed, or the error.
QString parsedAsGolden(VellumFeedParser& parser, VellumFeedKind kind, const VellumFeed& feed,
                       const QDateTime& parseMoment) {
    // parse reports through the callback; written stays empty if the callback has not run when
    // parse returns.
    QString written;
    parser.parse([&](const VellumFeedParser::Result& result) {
        if (const auto* error = std::get_if<VellumFeedParserError>(&result))
            written = feeddump::errorText(*error);
        else
            written = QString::fromUtf8(feeddump::render(feeddump::dumpFeed(kind, feed, parseMoment)));
    });
    return written;
}

ReaderOutcome readThrough(Detector detector, const QString& text, const QDateTime& parseMoment) {
    // The outcome is returned early, with an empty result, for any kind other than rss, rdf and
    // atom.
    ReaderOutcome outcome;
    outcome.kind = VellumFeedKind::unknown;
    outcome.textToParse = detected(text, &outcome.kind, nullptr, detector);
    if (outcome.kind != VellumFeedKind::rss && outcome.kind != VellumFeedKind::rdf &&
        outcome.kind != VellumFeedKind::atom)
        return outcome;
    // The feed is shared with the parser, which fills it during parse; it is dumped afterwards
    // with the caller's moment.
    auto feed = std::make_shared<VellumFeed>(outcome.kind);
    auto parser = makeFeedParser(outcome.kind, feed, outcome.textToParse, QStringConverter::Utf8);
    outcome.result = parsedAsGolden(*parser, outcome.kind, *feed, parseMoment);
    return outcome;
}

// As a fetch reads: recognition from the text's start, then the reader's one pass,
// which reads the rewrite instead when the text is not clean.
ReaderOutcome readInOnePass(const QString& text, const QDateTime& parseMoment) {
    ReaderOutcome outcome;
    // recogniseFeed reads bytes, so the text is encoded to UTF-8 first.
    FeedRecognition recognition = recogniseFeed(text.toUtf8());
    outcome.kind = recognition.kind;
    if (outcome.kind != VellumFeedKind::rss && outcome.kind != VellumFeedKind::rdf &&
        outcome.kind != VellumFeedKind::atom)
        return outcome;
    auto feed = std::make_shared<VellumFeed>(outcome.kind);
    auto parser =
        makeFeedParser(outcome.kind, feed, std::move(recognition.textToParse), QStringConverter::Utf8);
    // Tells the parser that recognition did not vet this text, which lets its single pass switch
    // to the rewrite when the text proves unclean.
    if (recognition.isUnchecked)
        parser->setTextIsUnchecked();
    outcome.result = parsedAsGolden(*parser, outcome.kind, *feed, parseMoment);
    // Read after parse, so it shows the text the reader actually used.
    outcome.textToParse = QString::fromUtf8(parser->parseString());
    return outcome;
}

class CleanPath : public ::testing::TestWithParam<CleanPathCase> {};

} // namespace

// Handing a clean document to the readers as fetched must read exactly as
// its rewrite does: same kind, same feed, same entries; and so must one pass
// over any document.
TEST_P(CleanPath, ReadsAsTheRewriteDoes) {
    const CleanPathCase& row = GetParam();
    const QString text = QString::fromUtf8(row.text);
    // One moment is shared by all three reads, so dumps that include it can be compared byte for
    // byte.
    const QDateTime parseMoment = QDateTime::currentDateTimeUtc();
    const ReaderOutcome quick = readThrough(detectFeedKind, text, parseMoment);
    const ReaderOutcome rewritten = readThrough(detectFeedKindByRewriting, text, parseMoment);
    // quick.textToParse equals the input exactly when the row takes the clean path.
    EXPECT_EQ(quick.textToParse == text, row.takesCleanPath) << quick.textToParse.toStdString();
    // The rewriting detector always rewrites, even a clean document.
    EXPECT_NE(rewritten.textToParse, text);
    EXPECT_EQ(quick.kind, rewritten.kind);
    EXPECT_NE(quick.kind, VellumFeedKind::unknown);
    EXPECT_EQ(quick.result.toStdString(), rewritten.result.toStdString());
    // Pages have no reader: both results are empty and equal, and no entries are expected.
    if (quick.kind != VellumFeedKind::html) {
        EXPECT_TRUE(quick.result.contains(u"\"entries\"")) << quick.result.toStdString();
    }
    // One pass reads the same, and keeps as data the text it read.
    const ReaderOutcome onePass = readInOnePass(text, parseMoment);
    EXPECT_EQ(onePass.kind, quick.kind);
    EXPECT_EQ(onePass.result.toStdString(), quick.result.toStdString());
    // For pages, readInOnePass returns before building a parser, so its textToParse stays empty
    // and is not compared.
    if (quick.kind != VellumFeedKind::html) {
        EXPECT_EQ(onePass.textToParse, quick.textToParse);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CleanPath, ::testing::ValuesIn(cleanPathCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

namespace {

// Empty fixture parameterised over the shared list of page openings.
class PageOpenings : public ::testing::TestWithParam<testsupport::PageOpening> {};

} // namespace

// Pages are recognised however they open, in any letter case, without a word.
TEST_P(PageOpenings, AreRecognisedAsPages) {
    // Each listed opening is built into a page and decoded from UTF-8; the test name comes from
    // the opening's name field.
    const QString text = QString::fromUtf8(testsupport::pageWithOpening(GetParam().opening, "/feed.xml"));
    VellumFeedKind kind = VellumFeedKind::unknown;
    QString printed;
    const QString textToParse = detected(text, &kind, &printed);
    EXPECT_EQ(kind, VellumFeedKind::html);
    EXPECT_EQ(printed, QString());
    EXPECT_EQ(textToParse, text) << "discovery reads the page as fetched";
}

INSTANTIATE_TEST_SUITE_P(Openings, PageOpenings, ::testing::ValuesIn(testsupport::pageOpenings),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// libxml2 checks each attribute against all earlier ones of its element: a tag with
// thousands of them is refused before any parse, while ordinary tags, and text that
// only looks like a tag, pass.
TEST(DetectFeedKindSafety, RefusesAnElementWithTooManyAttributes) {
    // withAttributes(n) gives the channel start tag n empty attributes, a0 up to a(n-1), in an
    // otherwise valid document. Since 256 reads as rss and 257 is refused, the bound is 256
    // inclusive.
    const auto withAttributes = [](int count) {
        QString attributes;
        for (int i = 0; i < count; ++i)
            attributes += QStringLiteral(" a%1=\"\"").arg(i);
        return QStringLiteral("<rss><channel%1><title>T</title></channel></rss>").arg(attributes);
    };
    // Names without values still count, as the 5000-name HTML row shows. Words inside script,
    // comment, CDATA and attribute values do not, so those texts keep their kind.
    struct Row {
        const char* what;
        QString text;
        VellumFeedKind kind;
    } rows[] = {
        {"many attributes", withAttributes(5000), VellumFeedKind::unknown},
        {"just over the bound", withAttributes(257), VellumFeedKind::unknown},
        {"at the bound", withAttributes(256), VellumFeedKind::rss},
        {"many names without values",
         QStringLiteral("<!doctype html><html><body><p") + QString(" b").repeated(5000) + QStringLiteral(">"),
         VellumFeedKind::unknown},
        {"words in a script, comment and CDATA section",
         QStringLiteral("<html><script>if (a <b") + QString(" w").repeated(5000) +
             QStringLiteral(") {}</script><!-- <x") + QString(" w").repeated(5000) +
             QStringLiteral(" --><p><![CDATA[<y") + QString(" w").repeated(5000) +
             QStringLiteral("]]></p></html>"),
         VellumFeedKind::html},
        {"many words in attribute values",
         QStringLiteral("<rss><channel title=\"") + QString(" w").repeated(5000) +
             QStringLiteral("\"><title>T</title></channel></rss>"),
         VellumFeedKind::rss},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // kind starts as rss, so a refused row passes only if the detector sets unknown.
        VellumFeedKind kind = VellumFeedKind::rss;
        QString printed;
        detected(row.text, &kind, &printed);
        EXPECT_EQ(kind, row.kind);
        // Only refused rows check the message; accepted rows are judged by their kind alone.
        if (row.kind == VellumFeedKind::unknown) {
            EXPECT_EQ(printed, "Could not parse feed: An element has more than 256 attributes.\n");
        }
    }
}
