#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QStringList>
#include <gtest/gtest.h>

#include "model/opmltreebuilder.h"

static void PrintTo(const QString& text, std::ostream* out) {
    *out << text.toStdString();
}

namespace {

std::optional<QUrl> anyNonEmptyAddress(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    return QUrl(text);
}

// "Group[child, child]" and "title <address>", so a whole tree compares as one string.
QString describe(const std::vector<std::unique_ptr<OPMLOutline>>& entries) {
    QStringList parts;
    for (const auto& entry : entries) {
        if (entry->kind == OPMLOutline::Kind::group)
            parts << entry->title + QLatin1Char('[') + describe(entry->children) + QLatin1Char(']');
        else
            parts << entry->title + QStringLiteral(" <") + entry->feedURL.toString() + QLatin1Char('>');
    }
    return parts.join(QStringLiteral(", "));
}

QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(NEWSDROP_TEST_DATA_DIR "/model/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

} // namespace

TEST(OPMLTreeBuilder, NestsOutlinesOnlyFromTheBodyWhateverTheCaseOfElementNames) {
    OPMLTreeBuilder builder(anyNonEmptyAddress);
    EXPECT_TRUE(builder.addDocument(fixture("opml-nested-mixed-case.opml")).ok());
    // "title" wins over "text" unless empty; "xmlUrl" alone names a feed; a page
    // address without "xmlUrl" adds nothing; "xmlURL" is no address, so its outline
    // is a group; an unusable address adds nothing and its children land around it.
    EXPECT_EQ(describe(builder.takeEntries()),
              QStringLiteral("News[Alpha <https://alpha.example/rss>,  <https://beta.example/atom>, "
                             "Inner[Gamma <https://gamma.example/feed.json>]], "
                             "Case of the address[Delta <https://delta.example/rss>], "
                             "Epsilon <https://epsilon.example/rss>"));
}

TEST(OPMLTreeBuilder, ReadsTheShapesOtherReadersWrite) {
    OPMLTreeBuilder builder(anyNonEmptyAddress);
    EXPECT_TRUE(builder.addDocument(fixture("opml-categories-and-extras.opml")).ok());
    EXPECT_TRUE(builder.addDocument(fixture("opml-utf8-bom.opml")).ok());
    EXPECT_EQ(
        describe(builder.takeEntries()),
        QStringLiteral("Technology[Kernel news <https://kernel.example/rss.xml>, "
                       "Programming[Compilers <weekly> <http://compilers.example/feed?a=1&b=2>]], "
                       "Café ☕ <feed://cafe.example/rss>, Wrapped <feed:https://wrapped.example/atom.xml>, "
                       "Podcasts[], Café ☕ <https://cafe.example/feed>"));
}

TEST(OPMLTreeBuilder, KeepsTheEntriesBeforeAnErrorAndStartsTheNextDocumentAtTheTop) {
    OPMLTreeBuilder builder(anyNonEmptyAddress);
    const platform::Status error = builder.addDocument(fixture("opml-malformed-halfway.opml"));
    ASSERT_FALSE(error.ok());
    EXPECT_TRUE(error.error().contains(QStringLiteral("line 9"))) << error.error().toStdString();
    EXPECT_TRUE(builder.addDocument(
                  "<opml><body><outline text='Next' xmlUrl='https://next.example/'/></body></opml>").ok());
    EXPECT_EQ(
        describe(builder.takeEntries()),
        QStringLiteral("First <https://first.example/rss>, Open group[Second <https://second.example/rss>, "
                       "Broken <https://broken.example/rss>], Next <https://next.example/>"));
}

TEST(OPMLTreeBuilder, AppliesTheAddressFilterToTheTrimmedXmlUrl) {
    QStringList seen;
    OPMLTreeBuilder builder([&seen](const QString& text) -> std::optional<QUrl> {
        seen << text;
        if (text.startsWith(QLatin1String("https:")))
            return QUrl(text);
        return std::nullopt;
    });
    EXPECT_TRUE(builder.addDocument(
                  "<opml><body>"
                  "<outline text='Kept' xmlUrl=' https://kept.example/ '/>"
                  "<outline text='Refused' xmlUrl='file:///etc/passwd'><outline text='Inner'/></outline>"
                  "</body></opml>").ok());
    EXPECT_EQ(seen,
              QStringList({QStringLiteral("https://kept.example/"), QStringLiteral("file:///etc/passwd")}));
    EXPECT_EQ(describe(builder.takeEntries()), QStringLiteral("Kept <https://kept.example/>, Inner[]"));
}

TEST(OPMLTreeBuilder, DecodesEscapesInAttributes) {
    OPMLTreeBuilder builder(anyNonEmptyAddress);
    EXPECT_TRUE(
        builder.addDocument("<opml><body><outline title='A &amp; B &quot;C&quot; &#38;amp; &#x26;#38;"
                            "&#9;&#10;&#13;end' xmlUrl='https://x.example/?a=1&amp;b=2'/></body></opml>")
            .ok());
    const auto entries = builder.takeEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->title, QStringLiteral("A & B \"C\" &amp; &#38;\t\n\rend"));
    EXPECT_EQ(entries[0]->feedURL, QUrl(QStringLiteral("https://x.example/?a=1&b=2")));
}

TEST(OPMLTreeBuilder, ReportsTextThatIsNoXml) {
    for (const char* document :
         {"", "not xml at all", "<opml><body><outline text='x'></body>", "\xff\xfe<"}) {
        SCOPED_TRACE(document);
        OPMLTreeBuilder builder(anyNonEmptyAddress);
        const platform::Status error = builder.addDocument(document);
        ASSERT_FALSE(error.ok());
        EXPECT_FALSE(error.error().isEmpty());
    }
}

namespace {

// A fixture whose @DIR@ and @PORT@ stand for a folder of files that a parser
// following entities would read (an outline to inject, a DTD that names an entity)
// and a listening loopback port that it would connect to.
class HostileOPML : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        write(QStringLiteral("injected.xml"),
              "<outline text='Injected' xmlUrl='https://injected.example/rss'/>");
        write(QStringLiteral("evil.dtd"), "<!ENTITY fromdtd 'Injected'>");
        ASSERT_TRUE(m_server.listen(QHostAddress::LocalHost));
    }

    void write(const QString& name, const QByteArray& content) {
        QFile file(m_folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QByteArray document(const char* name) {
        QByteArray text = fixture(name);
        text.replace("@DIR@", QFile::encodeName(m_folder.path()));
        text.replace("@PORT@", QByteArray::number(m_server.serverPort()));
        return text;
    }

    bool wasContacted() {
        QCoreApplication::processEvents();
        return m_server.hasPendingConnections();
    }

    QTemporaryDir m_folder;
    QTcpServer m_server;
};

} // namespace

TEST_F(HostileOPML, ExternalEntityFailsWithoutReadingTheFile) {
    OPMLTreeBuilder builder(anyNonEmptyAddress);
    EXPECT_FALSE(builder.addDocument(document("opml-xxe-local-file.opml")).ok());
    EXPECT_EQ(describe(builder.takeEntries()), QStringLiteral("Before <https://before.example/rss>"));
}

TEST_F(HostileOPML, ExternalDtdAndParameterEntitiesAreNeitherFetchedNorRead) {
    OPMLTreeBuilder builder(anyNonEmptyAddress);
    // An undeclared entity is only a warning when the document names an external
    // subset, so the document reads through, with the reference dropped.
    EXPECT_TRUE(builder.addDocument(document("opml-xxe-external-dtd.opml")).ok());
    EXPECT_EQ(describe(builder.takeEntries()), QStringLiteral("Kept <https://kept.example/rss>"));
    EXPECT_FALSE(wasContacted());
}

TEST_F(HostileOPML, EntityExpansionBombFailsAtTheFirstReference) {
    OPMLTreeBuilder builder(anyNonEmptyAddress);
    EXPECT_FALSE(builder.addDocument(document("opml-billion-laughs.opml")).ok());
    EXPECT_EQ(describe(builder.takeEntries()), QStringLiteral("Before <https://before.example/rss>"));
}

TEST(OPMLTreeBuilder, KeepsAZeroWidthNoBreakSpaceThatBeginsAName) {
    OPMLTreeBuilder builder(anyNonEmptyAddress);
    EXPECT_TRUE(builder.addDocument("<opml><body><outline text='\xef\xbb\xbfword'/></body></opml>").ok());
    const auto entries = builder.takeEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->title, QString(QChar(0xFEFF)) + QStringLiteral("word"));
}
