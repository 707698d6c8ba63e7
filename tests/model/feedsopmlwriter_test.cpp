/*
 * Tests FeedsOPMLWriter's output byte for byte against fixture files, injecting a fixed clock so
 * the creation date is stable. It also checks that the written file parses under libxml2 without
 * recovery and imports back through FeedsOPMLReader as the same tree. The fixture builds a small
 * library on fake sessions, exports it into a temporary folder and reads the file back. Further
 * tests cover dates under a foreign locale, replacing an existing file, a failed write, and names
 * holding characters XML 1.0 forbids.
 */
#include <QLocale>
#include <QTemporaryDir>
#include <QTimeZone>
#include <buildconfig.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>

#include "fakefeedsession.h"
#include "model/feedseparator.h"
#include "model/feedsopmlreader.h"
#include "model/feedsopmlwriter.h"
#include "opmltesthelpers.h"
#include "support/eventloop.h"
#include "support/stdoutcapture.h"
#include "support/qstringprinter.h"

namespace {

// A fixed clock, so the dateCreated line in the golden files never changes.
QDateTime exportMoment() {
    return QDateTime(QDate(2026, 12, 14), QTime(18, 5, 10), QTimeZone::utc());
}

class OPMLExport : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    // A subscription with update rate 30, no credentials and a session from the fake factory.
    FeedItemPtr item(const QString& name, const QString& url) {
        return FeedItem::create(name, QUrl(url), 30, QString(), QString(), m_sessions.factory());
    }

    // The static_cast relies on the fake factory making every session a FakeFeedSession.
    static FakeFeedSession& sessionOf(const FeedItemPtr& feedItem) {
        return static_cast<FakeFeedSession&>(feedItem->vellumSession());
    }

    // An index of -1 appends, so children keep the order given.
    static FeedGroupPtr group(const QString& name, const std::vector<FeedPtr>& children) {
        auto result = std::make_shared<FeedGroup>(name);
        for (const FeedPtr& child : children)
            result->insertChild(child, -1);
        return result;
    }

    // A fetched subscription with a web page and markup in its name; one never
    // fetched; one whose name comes from its feed; a separator; an empty group.
    std::vector<FeedPtr> library() {
        // The ampersand and quotes in the name and the "&b" in the address must be escaped on
        // export.
        auto kernel = item(QStringLiteral("Kernel & Co \"news\""),
                           QStringLiteral("https://kernel.example/rss.xml?a=1&b=2"));
        // The link on the session's feed gives this subscription a web page for the export.
        auto page = std::make_shared<VellumLink>();
        page->setUrl(QUrl(QStringLiteral("https://kernel.example/")));
        sessionOf(kernel).feed()->links().push_back(page);
        // An empty name, so the export must fall back to the title the session's feed reports.
        auto untitled = item(QString(), QStringLiteral("http://inner.example/atom"));
        sessionOf(untitled).feed()->setTitle(QStringLiteral("Feed title"));
        return {kernel, std::make_shared<FeedSeparator>(),
                group(QStringLiteral("Tech <weekly>"),
                      {item(QStringLiteral("Compilers"), QStringLiteral("https://compilers.example/feed")),
                       group(QStringLiteral("Inner"), {untitled})}),
                group(QStringLiteral("Empty"), {})};
    }

    QByteArray exported(const std::vector<FeedPtr>& feeds, bool keepGroups,
                        const QString& name = QStringLiteral("Newsdrop feeds.opml")) {
        const QString path = m_folder.filePath(name);
        // The writer takes the clock as a function and asks it for the export moment.
        FeedsOPMLWriter(exportMoment).writeFeeds(feeds, QUrl::fromLocalFile(path), keepGroups);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // Swaps the fixed comment in the fixture for buildconfig::makerUrl, so the golden files hold
    // for any build setting.
    static QByteArray golden(const char* name) {
        QByteArray text = opmltest::fixture(QLatin1String(name));
        text.replace("<!-- https://newsdrop.org -->", QByteArray("<!-- ") + buildconfig::makerUrl + " -->");
        return text;
    }

    std::vector<FeedPtr> importBack(const QString& path) {
        std::optional<std::vector<FeedPtr>> result;
        // No drainEvents here; only the delivered tree is needed, and any failure reported on it
        // fails the test.
        FeedsOPMLReader::create(m_sessions.factory())
            ->read({QUrl::fromLocalFile(path)},
                   [&result](const std::vector<FeedPtr>& feeds, const QStringList& failures) {
                       EXPECT_TRUE(failures.isEmpty()) << failures.join(", ").toStdString();
                       result = feeds;
                   });
        EXPECT_TRUE(testsupport::waitUntil([&result] { return result.has_value(); }));
        return result.value_or(std::vector<FeedPtr>{});
    }

    FakeSessions m_sessions;
    QTemporaryDir m_folder;
};

// libxml2 without recovery: any well-formedness error fails the parse.
bool isWellFormedXml(const QByteArray& text) {
    // XML_PARSE_NONET keeps the parser off the network, and NOERROR and NOWARNING keep its
    // messages out of the test output.
    xmlDocPtr document = xmlReadMemory(text.constData(), static_cast<int>(text.size()), nullptr, nullptr,
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!document)
        return false;
    xmlFreeDoc(document);
    return true;
}

} // namespace

TEST_F(OPMLExport, WritesTheDocumentLineByLineWithGroupsKept) {
    const QByteArray text = exported(library(), true);
    EXPECT_EQ(text, golden("export-with-groups.opml")) << text.toStdString();
}

// With groups dissolved, the subscriptions nested in groups come out as one top-level list.
TEST_F(OPMLExport, DissolvesGroupsIntoOneTopLevelList) {
    EXPECT_EQ(exported(library(), false), golden("export-flat.opml"));
}

// The title is the file name without its last extension: "a.b.opml" gives "a.b"; the body is
// opened and closed with nothing inside.
TEST_F(OPMLExport, AnEmptyListWritesTheHeadAndAnEmptyBody) {
    const QString text = QString::fromUtf8(exported({}, true, QStringLiteral("a.b.opml")));
    EXPECT_TRUE(text.endsWith(
        QStringLiteral("<title  >\na.b</title>\n"
                       "<dateCreated  >\nMon, 14 Dec 2026 18:05:10 +0000</dateCreated>\n"
                       "<ownerName  >\nNewsdrop</ownerName>\n</head>\n<body  >\n</body>\n</opml>\n")))
        << text.toStdString();
}

// A German default locale would give German day and month names; the date must still read "Tue",
// "Mar", and the offset of 3600 seconds as +0100.
TEST_F(OPMLExport, DatesUseEnglishNamesWhateverTheLocale) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = FeedsOPMLWriter([] {
                             return QDateTime(QDate(2027, 3, 2), QTime(7, 8, 9), QTimeZone(3600));
                         }).document({}, QStringLiteral("x"), true);
    // Restores the locale, so later tests do not run under German.
    QLocale::setDefault(saved);
    EXPECT_TRUE(
        text.contains(QStringLiteral("<dateCreated  >\nTue, 02 Mar 2027 07:08:09 +0100</dateCreated>\n")))
        << text.toStdString();
}

// The old file is far longer than the export, so an exact golden match shows no old bytes remain
// past the new end.
TEST_F(OPMLExport, ReplacesAnExistingFileAsAWhole) {
    const QString path = m_folder.filePath(QStringLiteral("Newsdrop feeds.opml"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(100000, 'x'));
    old.close();
    EXPECT_EQ(exported(library(), false), golden("export-flat.opml"));
}

// The folder does not exist, so the write fails; exactly one line is printed and no file appears.
TEST_F(OPMLExport, AFailedWriteIsPrintedAndLeavesNoFile) {
    const QString path = m_folder.filePath(QStringLiteral("missing folder/feeds.opml"));
    const std::vector<FeedPtr> feeds = library();
    testsupport::StdoutCapture capture;
    EXPECT_FALSE(FeedsOPMLWriter(exportMoment).writeFeeds(feeds, QUrl::fromLocalFile(path), true));
    const QString printed = capture.text();
    EXPECT_TRUE(printed.startsWith(QStringLiteral("Could not export OPML file: "))) << printed.toStdString();
    EXPECT_EQ(printed.count(QLatin1Char('\n')), 1);
    EXPECT_FALSE(QFile::exists(path));
}

// On reading back, the nameless subscription is named from its feed title, the separator is absent
// and the empty group stays as "Empty[]".
TEST_F(OPMLExport, ReadsBackAsTheSameTreeThroughAStrictParserAndTheImporter) {
    const QByteArray text = exported(library(), true);
    EXPECT_TRUE(isWellFormedXml(text));
    EXPECT_EQ(opmltest::describe(importBack(m_folder.filePath(QStringLiteral("Newsdrop feeds.opml")))),
              QStringLiteral("Kernel & Co \"news\" <https://kernel.example/rss.xml?a=1&b=2>, "
                             "Tech <weekly>[Compilers <https://compilers.example/feed>, "
                             "Inner[Feed title <http://inner.example/atom>]], Empty[]"));
}

TEST_F(OPMLExport, NamesWithControlCharactersStayWellFormedAndReadBack) {
    // Tab, line feed and carriage return survive as character references; the
    // characters XML 1.0 forbids (controls, a lone surrogate, U+FFFE) are dropped.
    QString name = QStringLiteral("a\tb\nc\rd");
    name += QChar(0x01);
    name += QChar(0x1B);
    name += QChar(0xD800);
    name += QChar(0xFFFE);
    // DEL (0x7F) and the emoji are allowed in XML 1.0 and must survive unchanged.
    name += QStringLiteral("e 😀 \x7f");
    auto subscription = item(name, QStringLiteral("https://control.example/rss"));
    const QByteArray text = exported({group(name, {subscription})}, true);
    EXPECT_TRUE(isWellFormedXml(text));
    // Tab, line feed and carriage return are written as character references, because literal ones
    // in an attribute would be read back as spaces.
    EXPECT_TRUE(text.contains("title=\"a&#9;b&#10;c&#13;de 😀 \x7f\"")) << text.toStdString();

    // What both the group and the subscription name must read back as after the forbidden
    // characters are dropped.
    const QString clean = QStringLiteral("a\tb\nc\rde 😀 \x7f");
    EXPECT_EQ(opmltest::describe(importBack(m_folder.filePath(QStringLiteral("Newsdrop feeds.opml")))),
              clean + QLatin1Char('[') + clean + QStringLiteral(" <https://control.example/rss>]"));
}
