#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <libxml/parser.h>

#include "VellumParser/feedkinddetection.h"
#include "stdoutcapture.h"

namespace {

struct DetectionCase {
    const char* name;
    const char* text;
    VellumFeedKind expected;
    bool handedBackUnchanged;
    const char* printed; // nullptr: nothing printed
};

void PrintTo(const DetectionCase& row, std::ostream* out) {
    *out << row.name;
}

const DetectionCase detectionCases[] = {
    // JSON: any object or array, handed back as it is.
    {"JsonObject", R"({"version": "https://jsonfeed.org/version/1.1", "items": []})", VellumFeedKind::json,
     true, nullptr},
    {"JsonArray", "[1, 2, 3]", VellumFeedKind::json, true, nullptr},
    {"JsonObjectNotAFeed", R"({"a": 1})", VellumFeedKind::json, true, nullptr},
    // A JSON string or number is no document at all.
    {"JsonString", R"("just a string")", VellumFeedKind::unknown, true, nullptr},
    {"JsonNumber", "42", VellumFeedKind::unknown, true, nullptr},
    // The XML formats, by root element.
    {"RssWithDeclaration", "<?xml version=\"1.0\"?>\n<rss version=\"2.0\"><channel/></rss>",
     VellumFeedKind::rss, false, nullptr},
    {"RssInCapitals", "<RSS><channel/></RSS>", VellumFeedKind::rss, false, nullptr},
    {"RssAfterComment", "<!-- generated --><rss/>", VellumFeedKind::rss, false, nullptr},
    {"Rdf", "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><channel/></rdf:RDF>",
     VellumFeedKind::rdf, false, nullptr},
    {"Atom", "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>t</title></feed>", VellumFeedKind::atom,
     false, nullptr},
    {"PrefixedAtomNotRecognised", "<a:feed xmlns:a=\"http://www.w3.org/2005/Atom\"/>",
     VellumFeedKind::unknown, false, nullptr},
    {"HtmlWithDocumentType",
     "<!DOCTYPE html>\n<html><head><title>x</title></head><body><p>a<br>b</body></html>",
     VellumFeedKind::html, false, nullptr},
    {"Opml", "<opml version=\"2.0\"><body><outline text=\"a\"/></body></opml>", VellumFeedKind::opml, false,
     nullptr},
    {"Sitemap", "<urlset><url><loc>http://x/</loc></url></urlset>", VellumFeedKind::unknown, false, nullptr},
    // Nodes recovery keeps but XML cannot write back are left out (found by fuzzing).
    {"BrokenDeclaration", "<?xml*version=\"1.0\"?>\n<rss/>", VellumFeedKind::rss, false, nullptr},
    {"CommentWithDoubleHyphen", "<rss><!-- a -- b --><channel/></rss>", VellumFeedKind::rss, false, nullptr},
    {"UnsupportedVersion", "<?xml version=\"2.0\"?><rss/>", VellumFeedKind::rss, false, nullptr},
    {"RepeatedAttribute", "<rss><link href=\"/a\" href=\"/b\"/></rss>", VellumFeedKind::rss, false, nullptr},
    {"ReferenceInNamespaceAddress", "<!DOCTYPE r [<!ENTITY a \"x\">]><rss xmlns=\"u&a;<\"/>",
     VellumFeedKind::rss, false, nullptr},
    // No element: unknown without a message.
    {"PlainText", "no markup here", VellumFeedKind::unknown, true, nullptr},
    {"OnlyDeclaration", "<?xml version=\"1.0\"?>", VellumFeedKind::unknown, true, nullptr},
    // Nothing to parse: the message.
    {"Empty", "", VellumFeedKind::unknown, true, "Could not parse feed: Document is empty\n"},
};

class DetectFeedKind : public ::testing::TestWithParam<DetectionCase> {};

// A strict parse (no recovery) of the text handed to the readers.
bool isWellFormed(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    xmlDocPtr doc = xmlReadMemory(utf8.constData(), static_cast<int>(utf8.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlFreeDoc(doc);
    return doc != nullptr;
}

QString detected(const QString& text, VellumFeedKind* kind = nullptr, QString* printed = nullptr) {
    QString textToParse = text;
    StdoutCapture capture;
    const VellumFeedKind result = detectFeedKind(text, textToParse);
    if (kind)
        *kind = result;
    if (printed)
        *printed = capture.text();
    return textToParse;
}

} // namespace

TEST_P(DetectFeedKind, NamesTheKindAndHandsBackTheTextToParse) {
    const DetectionCase& row = GetParam();
    const QString text = QString::fromUtf8(row.text);
    VellumFeedKind kind = VellumFeedKind::unknown;
    QString printed;
    const QString textToParse = detected(text, &kind, &printed);
    EXPECT_EQ(kind, row.expected);
    EXPECT_EQ(printed, row.printed ? QString::fromUtf8(row.printed) : QString());
    if (row.handedBackUnchanged) {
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
    const QString text =
        QString::fromUtf8("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                          "<rss version=\"2.0\"><channel><title>  Caf\xc3\xa9\n  news </title>"
                          "<item><description><![CDATA[<p>a && b</p>]]></description>"
                          "<link>http://example.com/?a=1&amp;b=2</link></item></channel></rss>");
    const QString out = detected(text);
    EXPECT_TRUE(out.contains(QString::fromUtf8("<title>  Caf\xc3\xa9\n  news </title>")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(u"<![CDATA[<p>a && b</p>]]>")) << out.toStdString();
    EXPECT_TRUE(out.contains(u"<link>http://example.com/?a=1&amp;b=2</link>")) << out.toStdString();
    EXPECT_TRUE(out.contains(u"<rss version=\"2.0\"><channel><title>")) << out.toStdString();
    EXPECT_TRUE(isWellFormed(out));
}

// Real pages carry HTML references and bare ampersands; recovery would drop
// the first and mangle the second.
TEST(DetectFeedKindRewrite, KeepsHtmlReferencesAndBareAmpersands) {
    const QString text = QStringLiteral(
        "<rss><channel><title>a&nbsp;b &copy; &hellip; &amp; x & y &unknownname; &#8217;</title>"
        "<link href=\"/feed?a=1&b=2\"/></channel></rss>");
    const QString out = detected(text);
    EXPECT_TRUE(out.contains(QString::fromUtf8("<title>a\xc2\xa0"
                                               "b \xc2\xa9 \xe2\x80\xa6 &amp; x &amp; y "
                                               "&amp;unknownname; \xe2\x80\x99</title>")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(u"href=\"/feed?a=1&amp;b=2\"")) << out.toStdString();
    EXPECT_TRUE(isWellFormed(out));
}

TEST(DetectFeedKindRewrite, WritesDeclaredEntitiesOutAndDropsTheDocumentType) {
    const QString text = QStringLiteral("<!DOCTYPE rss [<!ENTITY site \"Example <b>site</b>\">]>"
                                        "<rss><channel><title>&site; news</title></channel></rss>");
    const QString out = detected(text);
    EXPECT_FALSE(out.contains(u"DOCTYPE")) << out.toStdString();
    EXPECT_TRUE(out.contains(u"<title>Example <b>site</b> news</title>")) << out.toStdString();
    EXPECT_TRUE(isWellFormed(out));
}

// Nested entities that would expand to gigabytes stop the parse at once.
TEST(DetectFeedKindSafety, RefusesExponentialEntityExpansion) {
    QString text = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE rss [\n<!ENTITY e0 \"lol\">\n");
    for (int level = 1; level <= 12; ++level) {
        text += QStringLiteral("<!ENTITY e%1 \"").arg(level);
        for (int copy = 0; copy < 10; ++copy)
            text += QStringLiteral("&e%1;").arg(level - 1);
        text += QStringLiteral("\">\n");
    }
    text += QStringLiteral("]>\n<rss><channel><title>&e12;</title></channel></rss>");
    VellumFeedKind kind = VellumFeedKind::rss;
    QString printed;
    const QString out = detected(text, &kind, &printed);
    EXPECT_EQ(kind, VellumFeedKind::unknown);
    EXPECT_TRUE(printed.startsWith(u"Could not parse feed: ")) << printed.toStdString();
    EXPECT_EQ(out, text);
}

// Neither an external entity, a parameter entity nor an external DTD is read.
TEST(DetectFeedKindSafety, ReadsNoExternalFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString secretPath = dir.filePath("secret.txt");
    QFile secret(secretPath);
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("TOPSECRET");
    secret.close();
    const QString dtdPath = dir.filePath("evil.dtd");
    QFile dtd(dtdPath);
    ASSERT_TRUE(dtd.open(QIODevice::WriteOnly));
    dtd.write(QStringLiteral("<!ENTITY leak SYSTEM \"file://%1\">").arg(secretPath).toUtf8());
    dtd.close();

    const QString documents[] = {
        QStringLiteral("<!DOCTYPE rss [<!ENTITY leak SYSTEM \"file://%1\">]><rss><title>&leak;</title></rss>")
            .arg(secretPath),
        QStringLiteral(
            "<!DOCTYPE rss [<!ENTITY % p SYSTEM \"file://%1\"> %p;]><rss><title>&leak;</title></rss>")
            .arg(dtdPath),
        QStringLiteral("<!DOCTYPE rss SYSTEM \"file://%1\"><rss><title>&leak;</title></rss>").arg(dtdPath),
        QStringLiteral("<rss xmlns:xi=\"http://www.w3.org/2001/XInclude\"><xi:include href=\"file://%1\" "
                       "parse=\"text\"/></rss>")
            .arg(secretPath),
    };
    for (const QString& text : documents) {
        SCOPED_TRACE(text.toStdString());
        VellumFeedKind kind = VellumFeedKind::unknown;
        const QString out = detected(text, &kind);
        EXPECT_EQ(kind, VellumFeedKind::rss);
        EXPECT_FALSE(out.contains(u"TOPSECRET")) << out.toStdString();
    }
}

TEST(DetectFeedKindSafety, RefusesTextsBeyondTheSizeBound) {
    QString text = QStringLiteral("<rss><title>");
    text += QString(33 * 1024 * 1024, u'a');
    text += QStringLiteral("</title></rss>");
    VellumFeedKind kind = VellumFeedKind::rss;
    QString printed;
    detected(text, &kind, &printed);
    EXPECT_EQ(kind, VellumFeedKind::unknown);
    EXPECT_TRUE(printed.startsWith(u"Could not parse feed: ")) << printed.toStdString();
}
