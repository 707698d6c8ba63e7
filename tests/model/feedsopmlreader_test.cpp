/*
 * Tests that importing OPML files through FeedsOPMLReader builds a tree of groups and
 * subscriptions without starting any fetch, turns only web addresses into subscriptions, and drops
 * the whole import when any chosen file fails. The OPMLImport fixture writes documents into a
 * temporary folder and runs one asynchronous read per import call. Each call waits on the event
 * loop until the completion has delivered, then records the delivery count and the failures so the
 * test can check them. It also checks that the reader is released once the import is over,
 * although the test dropped its own reference right after starting it.
 */
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "fakefeedsession.h"
#include "model/feedsopmlreader.h"
#include "opmltesthelpers.h"
#include "platform/mainqueue.h"
#include "support/eventloop.h"
#include "support/stdoutcapture.h"
#include "support/qstringprinter.h"

namespace {

class OPMLImport : public ::testing::Test {
  protected:
    // Every test writes into or builds paths inside this folder, so nothing may run without it.
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void; a failed open still returns a URL, and the import then reports it.
    QUrl write(const QString& name, const QByteArray& content) {
        QFile file(m_folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return QUrl::fromLocalFile(file.fileName());
    }

    static QUrl fixtureUrl(const char* name) {
        return QUrl::fromLocalFile(opmltest::fixturePath(QLatin1String(name)));
    }

    // Runs one import to its delivery; counts deliveries and checks their thread.
    std::vector<FeedPtr> import(const QList<QUrl>& urls) {
        // An optional tells "not delivered yet" apart from a delivered empty list, which the test
        // for an empty URL list depends on.
        std::optional<std::vector<FeedPtr>> result;
        auto reader = FeedsOPMLReader::create(m_sessions.factory());
        // A weak pointer lets the completion reach the reader without keeping it alive, so the
        // expiry check below means something.
        std::weak_ptr<FeedsOPMLReader> weakReader = reader;
        reader->read(urls, [this, &result, weakReader](const std::vector<FeedPtr>& feeds,
                                                       const QStringList& failures) {
            ++m_deliveries;
            m_failures = failures;
            EXPECT_TRUE(platform::isMainThread());
            // Still held by the container group while the completion runs.
            for (const FeedPtr& feed : feeds)
                EXPECT_EQ(feed->parent(), weakReader.lock()->containerFeedGroup());
            result = feeds;
        });
        reader.reset(); // the running import keeps it alive
        // Spins the event loop until the completion has stored a result; on timeout the result
        // stays empty and an empty list is returned.
        EXPECT_TRUE(testsupport::waitUntil([&result] { return result.has_value(); }));
        // Runs whatever is still queued, so a second delivery or the reader's final release
        // happens before the checks below and the caller's count.
        testsupport::drainEvents();
        EXPECT_TRUE(weakReader.expired());
        return result.value_or(std::vector<FeedPtr>{});
    }

    FakeSessions m_sessions;
    QTemporaryDir m_folder;
    // Counts over every import of one test, not just the last.
    int m_deliveries = 0;
    QStringList m_failures; // of the last import
};

} // namespace

// The fixture nests a group inside a group and has an outline with no name, shown as the double
// space before the beta address.
TEST_F(OPMLImport, MakesSubscriptionsAndGroupsThatAreNotYetRunning) {
    const std::vector<FeedPtr> feeds = import({fixtureUrl("opml-nested-mixed-case.opml")});
    EXPECT_EQ(opmltest::describe(feeds),
              QStringLiteral("News[Alpha <https://alpha.example/rss>,  <https://beta.example/atom>, "
                             "Inner[Gamma <https://gamma.example/feed.json>]], "
                             "Case of the address[Delta <https://delta.example/rss>], "
                             "Epsilon <https://epsilon.example/rss>"));
    EXPECT_EQ(m_deliveries, 1);
    // Three top-level entries: the News group, the second group and Epsilon; News holds Alpha, the
    // unnamed one and Inner.
    ASSERT_EQ(feeds.size(), 3u);
    const auto& news = static_cast<const FeedGroup&>(*feeds[0]);
    ASSERT_EQ(news.feeds().size(), 3u);
    const auto& alpha = static_cast<const FeedItem&>(*news.feeds()[0]);
    EXPECT_EQ(alpha.parent().get(), &news);
    // An imported subscription gets an update rate of 30, no credentials, no delegate and no
    // timer.
    EXPECT_EQ(alpha.updateRate(), 30);
    EXPECT_TRUE(alpha.username().isEmpty());
    EXPECT_TRUE(alpha.password().isEmpty());
    EXPECT_EQ(alpha.delegate(), nullptr);
    EXPECT_EQ(alpha.vellumSessionTimer(), nullptr);
    // One session for each of the five subscriptions, and none has fetched, so the import starts
    // no network activity.
    EXPECT_EQ(m_sessions.made.size(), 5u);
    for (const auto& session : m_sessions.made)
        EXPECT_EQ(session->fetchCount(), 0u);
}

TEST_F(OPMLImport, OnlyWebAddressesBecomeSubscriptions) {
    // Each row is one outline's xmlUrl and the address it must be subscribed under.
    struct Row {
        const char* xmlUrl;
        const char* subscribed; // empty: skipped like a missing "xmlUrl"
    };
    const Row rows[] = {
        // web addresses stay as they are
        {"https://example.org/feed", "https://example.org/feed"},
        {"http://example.org/rss?a=1&amp;b=2", "http://example.org/rss?a=1&b=2"},
        // the feed scheme is unwrapped
        {"feed://example.org/rss", "http://example.org/rss"},
        {"feed:https://example.org/atom", "https://example.org/atom"},
        // anything else is no subscription, wrapped or not
        {"feed:file:///etc/passwd", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"data:text/plain,hello", ""},
        {"ftp://example.org/feed", ""},
        {"HTTPS://example.org/feed", ""},
        {"/relative/feed.xml", ""},
        {"example.org/feed", ""},
        {"https:///no-host", ""},
        {"", ""},
    };
    // All rows go into one document, with attributes in single quotes, so "&amp;" reaches the
    // reader as an XML entity and must come out as "&".
    QByteArray document = "<opml><body>";
    for (const Row& row : rows)
        document += QByteArray("<outline text='x' xmlUrl='") + row.xmlUrl + "'/>";
    document += "</body></opml>";

    // Only rows with an address are expected, in document order, each described as "x <address>".
    QStringList expected;
    for (const Row& row : rows)
        if (*row.subscribed)
            expected << QStringLiteral("x <%1>").arg(QLatin1String(row.subscribed));
    EXPECT_EQ(opmltest::describe(import({write(QStringLiteral("schemes.opml"), document)})),
              expected.join(QStringLiteral(", ")));
}

TEST_F(OPMLImport, AFileNotReadToItsEndImportsNothingAndSaysWhy) {
    // The broken file's own entries before the error, and a good file's, would have
    // replaced a library with part of what the user chose.
    const QUrl good = fixtureUrl("opml-utf8-bom.opml");
    // Each row pairs a good file with one that fails; the expected failure is a prefix, because
    // the rest of the message varies by case.
    const struct Row {
        const char* name;
        QList<QUrl> urls;
        QString failure;
    } rows[] = {
        {"broken half-way",
         {fixtureUrl("opml-malformed-halfway.opml"), good},
         QStringLiteral("opml-malformed-halfway.opml: ")},
        {"missing",
         {good, QUrl::fromLocalFile(m_folder.filePath("missing.opml"))},
         QStringLiteral("missing.opml: could not open ")},
        {"not local",
         {good, QUrl("https://example.org/x.opml")},
         QStringLiteral("x.opml: https://example.org/x.opml is no local file")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Captures stdout so exactly one parse-failure line per import can be checked.
        testsupport::StdoutCapture capture;
        EXPECT_TRUE(import(row.urls).empty());
        ASSERT_EQ(m_failures.size(), 1) << m_failures.join(", ").toStdString();
        EXPECT_TRUE(m_failures[0].startsWith(row.failure)) << m_failures[0].toStdString();
        QStringList lines = capture.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Group teardown may print "Removing ..." lifetime lines when debug logging is on; they
        // are not part of the failure report.
        lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("Removing ")); });
        ASSERT_EQ(lines.size(), 1) << capture.text().toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Parsing of OPML file failed: ")))
            << lines[0].toStdString();
    }
    // Failed imports made no sessions, so no subscription survived from either file.
    EXPECT_TRUE(m_sessions.made.empty());
    // The good file alone still imports, showing each failure above came from the other file;
    // m_failures is replaced by this delivery.
    EXPECT_FALSE(import({good}).empty());
    EXPECT_TRUE(m_failures.isEmpty());
}

// An empty URL list still delivers exactly once, with no failures.
TEST_F(OPMLImport, DeliversAnEmptyListWhenThereIsNothingToRead) {
    EXPECT_TRUE(import({}).empty());
    EXPECT_TRUE(m_failures.isEmpty());
    EXPECT_EQ(m_deliveries, 1);
}

TEST_F(OPMLImport, RefusesAFileLargerThanTheLimit) {
    // The "Early" outline comes before the padding, so a reader that parsed up to the limit would
    // find it; the limit makes the file deliver nothing.
    QByteArray document = "<opml><body><outline text='Early' xmlUrl='https://early.example/'/>";
    // maximumFileSize spaces plus the markup around them make the file larger than the limit.
    document += QByteArray(FeedsOPMLReader::maximumFileSize, ' ');
    document += "</body></opml>";
    const QUrl url = write(QStringLiteral("huge.opml"), document);
    testsupport::StdoutCapture capture;
    EXPECT_TRUE(import({url}).empty());
    EXPECT_EQ(m_failures, QStringList{"huge.opml: the file is larger than 16 MiB"});
    EXPECT_TRUE(capture.text().startsWith(
        QStringLiteral("Parsing of OPML file failed: the file is larger than 16 MiB\n")))
        << capture.text().toStdString();
}
