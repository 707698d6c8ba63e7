/*
 * Tests FeedItem against fake sessions: how it names itself, routes failures, schedules icon
 * fetches, turns discovered feeds into items, reads its stored text back from a file, rebuilds
 * articles after a parse, answers session questions, and schedules refreshes through RefreshTimer.
 * Each fixture item is built by the FakeSessions factory, so its session is a FakeFeedSession that
 * records every start (the bytes it was given), fetch counts and validators. The RecordingDelegate
 * keeps every finished, failed, image and discovered report for the checks. File read-backs happen
 * off the calling thread, so those tests wait for the global thread pool and then drain events
 * before they look at the results. Timer tests change the global milliseconds-per-second scale and
 * set it back to 1000, which the other tests assume.
 */
#include <QDateTime>
#include <QThreadPool>
#include <algorithm>
#include <QThread>
#include <climits>
#include <QLoggingCategory>
#include <gtest/gtest.h>

#include "fakefeedsession.h"
#include "librarytesthelpers.h"
#include "VellumParser/vellumsession.h"
#include "model/feedgroup.h"
#include "model/feeditem.h"
#include "model/refreshtimer.h"
#include "recordingdelegate.h"
#include "platform/logging.h"
#include "platform/mainqueue.h"
#include "support/debugcategory.h"
#include "support/eventloop.h"
#include "support/stdoutcapture.h"
#include "support/threadjoin.h"

namespace {

// Builds an entry with a title and exactly one link, the form the finished-parse and quiet-quit
// tests hand to the fake session's feed.
VellumEntryPtr makeLinkedEntry(const QString& title, const QString& url) {
    auto entry = std::make_shared<VellumEntry>();
    entry->setTitle(title);
    auto link = std::make_shared<VellumLink>();
    link->setUrl(QUrl(url));
    entry->insertLink(link);
    return entry;
}

// A nullopt url gives a feed with no links at all, the case the discovery handling must skip
// rather than turn into an item.
VellumFeedPtr feedWithLink(const QString& title, std::optional<QString> url) {
    auto feed = std::make_shared<VellumFeed>(VellumFeedKind::rss);
    feed->setTitle(title);
    if (url) {
        auto link = std::make_shared<VellumLink>();
        link->setUrl(QUrl(*url));
        feed->links().push_back(link);
    }
    return feed;
}

class FeedItemTest : public ::testing::Test {
  protected:
    // The default rate of 30 minutes is the one the scheduling test expects to see as 1800
    // seconds; the username and password stay empty.
    FeedItemPtr makeItem(const QString& name = "Feed", const QString& url = "https://example.org/feed",
                         qint64 rate = 30) {
        auto item = FeedItem::create(name, QUrl(url), rate, QString(), QString(), sessions.factory());
        item->setDelegate(delegate);
        return item;
    }
    // The static_cast holds only because every fixture item gets its session from
    // sessions.factory(), which makes FakeFeedSession objects; items built with any other factory
    // must not be passed here.
    FakeFeedSession& sessionOf(const FeedItemPtr& item) {
        return static_cast<FakeFeedSession&>(item->vellumSession());
    }

    // Keeps the sessions it has made (see sessions.made.back()), so a test can still reach one
    // after its item is gone.
    FakeSessions sessions;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

} // namespace

TEST_F(FeedItemTest, IsItsSessionsDelegateWithTheProgramsUserAgent) {
    auto item = makeItem();
    // The raw pointers are compared after a cast to VellumSessionDelegate*, so the check is that
    // the item itself, not a helper object, is its session's delegate.
    EXPECT_EQ(sessionOf(item).delegate().get(), static_cast<VellumSessionDelegate*>(item.get()));
    EXPECT_TRUE(sessionOf(item).userAgent().startsWith("Newsdrop/"));
    EXPECT_TRUE(sessionOf(item).starts().empty()) << "nothing is fetched before updating starts";
    EXPECT_EQ(item->vellumSessionTimer(), nullptr);
}

// An empty version string falls back to "1.0"; the platform part is fixed as "Linux".
TEST(FeedItemUserAgent, NamesProgramVersionAndMaker) {
    EXPECT_EQ(FeedItem::userAgent("2.3", "https://maker.example"),
              "Newsdrop/2.3 (Linux; https://maker.example)");
    EXPECT_EQ(FeedItem::userAgent("", "https://maker.example"),
              "Newsdrop/1.0 (Linux; https://maker.example)");
}

// An item made with an empty name.
TEST_F(FeedItemTest, EmptyNameShowsTheHostUntilTheFeedTitleIsKnown) {
    auto item = makeItem("");
    // Never loaded: shown by its host, but no name is known (none is kept).
    EXPECT_EQ(item->name(), "example.org");
    // knownName() stays empty while name() shows the host, so nothing derived from the URL is ever
    // reported as a known name.
    EXPECT_EQ(item->knownName(), "");
    // A title set on the session's feed is picked up at once, with no parse or report needed; a
    // name set explicitly then wins over it.
    sessionOf(item).feed()->setTitle("Parsed Title");
    EXPECT_EQ(item->name(), "Parsed Title");
    EXPECT_EQ(item->knownName(), "Parsed Title");
    item->setName("Mine");
    EXPECT_EQ(item->name(), "Mine");
}

TEST_F(FeedItemTest, FailuresAreRoutedByKind) {
    // Code 5 is just an ordinary underlying failure; replacedCode marks a transfer that a newer
    // fetch superseded.
    const VellumSessionError::Underlying timeout{5, "Operation timed out"};
    const VellumSessionError::Underlying replaced{VellumSessionError::replacedCode, "Operation canceled"};
    // Each row sets the input (error, cached text, stored name, feed title) and the expected
    // outcome (re-parse, report, printed line, resulting name).
    struct Row {
        const char* what;
        VellumSessionError error;
        QByteArray cachedData;
        QString storedName;
        QString feedTitle;
        // Expectations.
        bool reparsesCache;
        bool reportsFailure;
        QString printed;
        QString nameAfter;
    } rows[] = {
        // A connection failure re-parses the last good text and reports nothing.
        {"connection with cached text", VellumSessionError::connection(timeout), "<rss/>", "N", "", true,
         false, "A connection error occurred: Operation timed out\n", "N"},
        // Without cached text the failure is reported.
        {"connection without cached text", VellumSessionError::connection(timeout), "", "N", "", false, true,
         "A connection error occurred: Operation timed out\n", "N"},
        {"connection without underlying error", VellumSessionError::connection(), "", "N", "", false, true,
         "A connection error occurred: unknown\n", "N"},
        // A transfer replaced by a newer fetch is no failure: the newer fetch reports.
        {"replaced, with cached text", VellumSessionError::connection(replaced), "<rss/>", "N", "", false,
         false, "A connection error occurred: Operation canceled\n", "N"},
        {"replaced, without cached text", VellumSessionError::connection(replaced), "", "N", "", false, false,
         "A connection error occurred: Operation canceled\n", "N"},
        // Other failures never use the cached text; a nameless item takes its host.
        {"invalid feed, nameless", VellumSessionError::invalidFeed(), "<rss/>", "", "", false, true, "",
         "example.org"},
        {"no data, named", VellumSessionError::noData(), "", "N", "", false, true, "", "N"},
        {"no URL, titled feed keeps its empty stored name", VellumSessionError::noURL(), "", "", "Title",
         false, true, "", "Title"},
    };
    // Each row gets a fresh item with no failures recorded, so counts and starts belong to that
    // row alone.
    for (auto& row : rows) {
        SCOPED_TRACE(row.what);
        delegate->failed.clear();
        auto item = makeItem(row.storedName);
        // An empty byte array here means the item has no cached text to fall back on.
        item->setStoredText(row.cachedData);
        sessionOf(item).feed()->setTitle(row.feedTitle);

        // The line is printed only while the feed debug category is on; only connection errors
        // print one, whatever their underlying code.
        const testsupport::DebugCategoryOn on(platform::logging::feed());
        testsupport::StdoutCapture capture;
        item->handleFailure(row.error);
        EXPECT_EQ(capture.text(), row.printed);

        const auto& starts = sessionOf(item).starts();
        // A re-parse shows up as exactly one session start carrying the cached bytes; every other
        // row must start nothing.
        if (row.reparsesCache) {
            ASSERT_EQ(starts.size(), 1u);
            EXPECT_EQ(starts[0], row.cachedData);
        } else {
            EXPECT_TRUE(starts.empty());
        }
        ASSERT_EQ(delegate->failed.size(), row.reportsFailure ? 1u : 0u);
        EXPECT_EQ(item->name(), row.nameAfter);
        // For a nameless item whose feed has a title, clearing the name again and still seeing the
        // title shows that the failure did not write the title into the stored name.
        if (row.storedName.isEmpty() && !row.feedTitle.isEmpty()) {
            item->setName("");
            EXPECT_EQ(item->name(), row.feedTitle) << "the stored name stayed empty";
        }
        if (!row.reportsFailure)
            continue;
        EXPECT_EQ(delegate->failed[0].item, item);
        const auto& error = delegate->failed[0].error;
        // A connection failure reports only its underlying error, or nothing when it had none;
        // every other kind reports the VellumSessionError itself, with the same kind.
        if (row.error.kind() == VellumSessionError::Case::connection) {
            ASSERT_EQ(error.has_value(), row.error.underlying().has_value());
            if (error) {
                ASSERT_TRUE(std::holds_alternative<VellumSessionError::Underlying>(*error));
                EXPECT_EQ(std::get<VellumSessionError::Underlying>(*error).code, timeout.code);
            }
        } else {
            ASSERT_TRUE(error && std::holds_alternative<VellumSessionError>(*error));
            EXPECT_EQ(std::get<VellumSessionError>(*error).kind(), row.error.kind());
        }
    }
}

// With no delegate, the failure still gives a nameless item its host as a name, and nothing
// reaches the fixture's delegate.
TEST_F(FeedItemTest, FailureWithoutDelegateOnlyRenames) {
    auto item = makeItem("");
    item->setDelegate({});
    item->handleFailure(VellumSessionError::invalidFeed());
    EXPECT_EQ(item->name(), "example.org");
    EXPECT_EQ(delegate->reportCount(), 0u);
}

TEST_F(FeedItemTest, IconClock) {
    // A fixed instant, so each row's offset is exact; 604800 seconds is seven days.
    const QDateTime arrived = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    struct Row {
        const char* what;
        std::optional<QDateTime> lastDiscovery;
        std::optional<QByteArray> icon;
        qint64 secondsLater;
        bool expected;
    } rows[] = {
        // Never arrived in this run: always ask, whether an icon was loaded or not.
        {"no discovery date, no icon", std::nullopt, std::nullopt, 0, true},
        {"no discovery date, loaded icon", std::nullopt, QByteArray("png"), 0, true},
        // Cleared icon: ask again once seven days have passed, not a second earlier.
        {"cleared, exactly 7 days", arrived, std::nullopt, 604800, true},
        {"cleared, 7 days less a second", arrived, std::nullopt, 604799, false},
        {"cleared, a year", arrived, std::nullopt, 31'536'000, true},
        // An icon still present is never fetched again in this run.
        {"present, 7 days", arrived, QByteArray("png"), 604800, false},
        {"present, a year", arrived, QByteArray("png"), 31'536'000, false},
    };
    // Each row sets both the discovery date and the icon on a fresh item, then asks at the arrival
    // time plus the row's offset.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto item = makeItem();
        item->setFeedImageDataLastDiscoveryDate(row.lastDiscovery);
        item->setFeedImageData(row.icon);
        EXPECT_EQ(item->shouldFetchIcon(arrived.addSecs(row.secondsLater)), row.expected);
    }
}

// A fetched icon is stored, dated no earlier than the call, and reported once; after that it is
// not fetched again even a year later.
TEST_F(FeedItemTest, FetchedIconIsKeptDatedAndReported) {
    auto item = makeItem();
    const auto before = QDateTime::currentDateTimeUtc();
    item->handleFetchedIcon("icon bytes");
    EXPECT_EQ(item->feedImageData(), QByteArray("icon bytes"));
    ASSERT_TRUE(item->feedImageDataLastDiscoveryDate());
    EXPECT_GE(*item->feedImageDataLastDiscoveryDate(), before);
    ASSERT_EQ(delegate->images.size(), 1u);
    EXPECT_FALSE(item->shouldFetchIcon(QDateTime::currentDateTimeUtc().addYears(1)));
}

// A site that answered without an icon is asked again in seven days, not at every
// refresh; the date is for the library to keep.
TEST_F(FeedItemTest, ASiteWithoutIconIsAskedAgainOnlyWhenDue) {
    auto item = makeItem();
    // The revision is read first, so the check below can show that recording a missing icon marks
    // the item for saving.
    const quint64 revision = item->storedRevision();
    const auto before = QDateTime::currentDateTimeUtc();
    // The fixture item has no icon, so this dates a search that found none and reports no image.
    item->handleMissingIcon();
    ASSERT_TRUE(item->feedImageDataLastDiscoveryDate());
    const QDateTime searched = *item->feedImageDataLastDiscoveryDate();
    EXPECT_GE(searched, before);
    EXPECT_GT(item->storedRevision(), revision);
    // The next search falls due exactly seven days on, with one second short still too early.
    EXPECT_FALSE(item->shouldFetchIcon(searched.addSecs(604799)));
    EXPECT_TRUE(item->shouldFetchIcon(searched.addSecs(604800)));
    EXPECT_TRUE(delegate->images.empty());

    // An icon that arrived meanwhile keeps its own date.
    auto withIcon = makeItem();
    // This item gets an icon first, so its discovery date is the icon's.
    withIcon->handleFetchedIcon("icon");
    const auto arrived = withIcon->feedImageDataLastDiscoveryDate();
    // A missing-icon answer after that leaves both the date and the bytes as they were.
    withIcon->handleMissingIcon();
    EXPECT_EQ(withIcon->feedImageDataLastDiscoveryDate(), arrived);
    EXPECT_EQ(withIcon->feedImageData(), QByteArray("icon"));
}

TEST_F(FeedItemTest, DiscoveredFeedsBecomeItemsForWebAddressesOnly) {
    auto item = makeItem();
    // Of the five feeds, one has no link and two have file and data URLs; only the https and http
    // ones become items, in the order given.
    item->handleDiscoveredFeeds(
        {feedWithLink("One", "https://example.org/one.xml"), feedWithLink("No URL", {}),
         feedWithLink("Two", "http://example.org/two.xml"), feedWithLink("Local file", "file:///etc/passwd"),
         feedWithLink("Data", "data:text/xml,<rss/>")});
    ASSERT_EQ(delegate->discovered.size(), 1u);
    const auto& found = delegate->discovered[0].feedItems;
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->name(), "One");
    EXPECT_EQ(found[0]->vellumSession().url(), QUrl("https://example.org/one.xml"));
    EXPECT_EQ(found[1]->name(), "Two");
    // Each item made from a discovery has rate 30, no delegate, no timer and no password, so it
    // fetches nothing until something adopts it.
    for (const auto& discovered : found) {
        EXPECT_EQ(discovered->updateRate(), 30);
        EXPECT_EQ(discovered->delegate(), nullptr);
        EXPECT_EQ(discovered->vellumSessionTimer(), nullptr);
        EXPECT_TRUE(discovered->password().isEmpty());
    }

    // An empty result still produces a report, with an empty list.
    item->handleDiscoveredFeeds({});
    ASSERT_EQ(delegate->discovered.size(), 2u) << "an empty result is reported too";
    EXPECT_TRUE(delegate->discovered[1].feedItems.empty());
}

// Once the library has written the text only its file has it: a failed refresh and a
// 304 read it back, off the calling thread, and parse it. A file that changed or went
// since holds no text of ours: the failure is reported, the 304 asks for the whole feed.
TEST_F(FeedItemTest, ATextInItsFileIsReadBackForAFailureOrA304) {
    // Each row first writes the file with this text, records its fingerprint, then rewrites or
    // removes it to match what the row needs.
    QTemporaryDir folder;
    const QString path = folder.filePath("text");
    const QByteArray text = "<rss>stored</rss>";
    const auto timeout =
        VellumSessionError::connection(VellumSessionError::Underlying{5, "Operation timed out"});
    const auto notModified = VellumSessionError::connection(
        VellumSessionError::Underlying{VellumSessionError::notModifiedCode, "Not modified"});
    struct Row {
        const char* what;
        VellumSessionError error;
        std::optional<QByteArray> fileNow; // none: removed
        std::vector<QByteArray> starts;
        bool reportsFailure;
    };
    // Against the text as written, a failure parses the file's text and a 304 does too. A changed
    // or missing file is reported when the refresh failed. After a 304 with the file gone, the
    // item starts once with empty bytes instead, which is a fresh fetch.
    const Row rows[] = {
        {"failure, file as written", timeout, text, {text}, false},
        {"failure, file changed", timeout, "<rss>Stored</rss>", {}, true},
        {"failure, file gone", timeout, std::nullopt, {}, true},
        {"304, file as written", notModified, text, {text}, false},
        {"304, file gone", notModified, std::nullopt, {QByteArray()}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        delegate->failed.clear();
        auto item = makeItem();
        // Validators are set, so the last check can see them cleared only when the 304 has to ask
        // for the whole feed again.
        sessionOf(item).setValidators({"\"v1\"", {}});
        writeBytes(path, text);
        item->setStoredTextFile({path, itemfiles::Fingerprint::of(text)});
        if (row.fileNow)
            writeBytes(path, *row.fileNow);
        else
            QFile::remove(path);
        item->handleFailure(row.error);
        // Nothing starts during handleFailure itself: the file is read on the thread pool and the
        // result comes back through the event loop.
        EXPECT_TRUE(sessionOf(item).starts().empty());
        QThreadPool::globalInstance()->waitForDone();
        testsupport::drainEvents();
        EXPECT_EQ(sessionOf(item).starts(), row.starts);
        EXPECT_EQ(delegate->failed.size(), row.reportsFailure ? 1u : 0u);
        // The validators are empty in exactly the row that fell back to a full fetch; otherwise a
        // new request would still ask conditionally.
        EXPECT_EQ(sessionOf(item).validators().isEmpty(), row.starts == std::vector{QByteArray()});
    }
}

// The text read back after a 304 and parsed again is the file's: it stays there, and the
// library has nothing to write. Any other text, or a file that changed since, is held.
TEST_F(FeedItemTest, ATextParsedAgainFromItsFileStaysThere) {
    // Each row reads back the same file, whose fingerprint the item holds at first.
    QTemporaryDir folder;
    const QString path = folder.filePath("text");
    const QByteArray stored = "<rss>stored</rss>";
    writeBytes(path, stored);
    const auto notModified = VellumSessionError::connection(
        VellumSessionError::Underlying{VellumSessionError::notModifiedCode, "Not modified"});
    struct Row {
        const char* what;
        QByteArray parsed;
        std::optional<QByteArray> fileMeanwhile;
        bool staysInFile;
    };
    const Row rows[] = {
        {"the file's text", stored, std::nullopt, true},
        {"another text", "<rss>other</rss>", std::nullopt, false},
        {"the file changed meanwhile", stored, QByteArray("<rss>newer</rss>"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto item = makeItem();
        item->setStoredTextFile({path, itemfiles::Fingerprint::of(stored)});
        item->handleFailure(notModified);
        QThreadPool::globalInstance()->waitForDone();
        testsupport::drainEvents();
        ASSERT_EQ(sessionOf(item).starts(), std::vector{stored});
        // A new fingerprint given after the read-back stands for a file that changed since the
        // text was read.
        if (row.fileMeanwhile)
            item->setStoredTextFile({path, itemfiles::Fingerprint::of(*row.fileMeanwhile)});
        const quint64 revision = item->storedRevision();
        // The parse result is the row's text; only when it equals the file's text, and the
        // fingerprint still matches, does the item keep pointing at the file.
        item->vellumSession().feed()->setData(row.parsed);
        item->handleFinishedParsing();
        // Staying in the file means nothing is held in memory, the file reference is kept, and the
        // revision is unchanged, so the library has nothing to write; otherwise the text is held,
        // the file reference dropped and the revision raised.
        EXPECT_EQ(item->storedText().held().isEmpty(), row.staysInFile);
        EXPECT_EQ(item->storedText().file().has_value(), row.staysInFile);
        EXPECT_EQ(item->storedRevision() == revision, row.staysInFile);
    }
}

// A text read back for a failed refresh is dropped when a newer fetch or a new text
// came meanwhile: parsed after it, the older text would replace the newer feed.
TEST_F(FeedItemTest, ATextReadBackAfterANewerFetchOrTextIsDropped) {
    // Each row makes the read-back stale before the thread pool has delivered it.
    QTemporaryDir folder;
    const QString path = folder.filePath("text");
    writeBytes(path, "<rss>stored</rss>");
    struct Row {
        const char* what;
        std::function<void(FeedItem&)> meanwhile;
        std::vector<QByteArray> starts;
    };
    // A start with empty bytes, as parse() gives here, is the new fetch itself; the stale text
    // from the file adds no second start. A new parsed text leaves no start at all.
    const Row rows[] = {
        {"a fetch", [](FeedItem& item) { item.parse(); }, {QByteArray()}},
        {"a new text",
         [](FeedItem& item) {
             item.vellumSession().feed()->setData(QByteArray("<rss>new</rss>"));
             item.handleFinishedParsing();
         },
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto item = makeItem();
        item->setStoredTextFile({path, itemfiles::Fingerprint::of("<rss>stored</rss>")});
        item->handleFailure(
            VellumSessionError::connection(VellumSessionError::Underlying{5, "Operation timed out"}));
        // This runs before waitForDone, while the file read is still in flight or queued.
        row.meanwhile(*item);
        QThreadPool::globalInstance()->waitForDone();
        testsupport::drainEvents();
        EXPECT_EQ(sessionOf(item).starts(), row.starts);
    }
    // A dropped read-back is not reported as a failure.
    EXPECT_TRUE(delegate->failed.empty());
}

// Two entries and a raw text on the fake feed, as a finished parse would leave them.
TEST_F(FeedItemTest, FinishedParseRebuildsArticlesKeepsTheTextAndReports) {
    auto item = makeItem();
    auto feed = sessionOf(item).feed();
    feed->setEntries(
        {makeLinkedEntry("a", "https://example.org/a"), makeLinkedEntry("b", "https://example.org/b")});
    feed->setData(QByteArray("<rss>one</rss>"));

    // On the first parse every entry is new, the articles point back at the item, and the feed's
    // data becomes the stored text.
    item->handleFinishedParsing();
    ASSERT_EQ(delegate->finished.size(), 1u);
    EXPECT_EQ(delegate->finished[0].newArticles.size(), 2u);
    EXPECT_EQ(item->storedText().read(), QByteArray("<rss>one</rss>"));
    ASSERT_EQ(item->articles().size(), 2u);
    EXPECT_EQ(item->articles()[0]->feedItem(), item);

    // A second parse with entries of the same titles and links keeps this read state, reports no
    // new articles, and still reports.
    item->markArticle(*item->articles()[0], ArticleStateFilter::read);
    feed->setEntries(
        {makeLinkedEntry("a", "https://example.org/a"), makeLinkedEntry("b", "https://example.org/b")});
    // A parse with no data empties the stored text rather than keeping the old one.
    feed->setData(std::nullopt);
    item->handleFinishedParsing();
    ASSERT_EQ(delegate->finished.size(), 2u);
    EXPECT_TRUE(delegate->finished[1].newArticles.empty()) << "the delegate is told even when nothing is new";
    EXPECT_EQ(item->articles()[0]->entry()->state(), VellumEntry::State::read);
    EXPECT_TRUE(item->storedText().isEmpty());
}

// Even with a username and password set, the item tells the session to cancel authentication and
// gives it no credential; it does allow feed discovery.
TEST_F(FeedItemTest, SessionQuestionsProtectCredentials) {
    auto item = makeItem();
    item->setUsername("user");
    item->setPassword("secret");
    auto session = VellumSession::create(QUrl("https://example.org/"));
    EXPECT_TRUE(item->sessionShouldCancelAuthentication(*session));
    EXPECT_EQ(item->sessionCredential(*session), std::nullopt);
    EXPECT_TRUE(item->sessionShouldDiscoverFeeds(*session));
}

// Without firing now, a 30-minute rate gives a 1800-second timer and no start.
TEST_F(FeedItemTest, StartUpdatingSchedulesAndOptionallyFetches) {
    auto item = makeItem();
    item->startUpdating(false);
    ASSERT_NE(item->vellumSessionTimer(), nullptr);
    EXPECT_EQ(item->vellumSessionTimer()->intervalSeconds(), 1800.0);
    EXPECT_TRUE(sessionOf(item).starts().empty()) << "fireNow false waits a full interval";

    // Firing now restarts the schedule and fetches once.
    item->startUpdating(true);
    EXPECT_NE(item->vellumSessionTimer(), nullptr);
    EXPECT_EQ(sessionOf(item).fetchCount(), 1u);

    // A rate whose seconds do not fit in 64 bits stops the timer and fetches nothing.
    item->setUpdateRate(LLONG_MAX / 30);
    item->startUpdating(true);
    EXPECT_EQ(item->vellumSessionTimer(), nullptr);
    EXPECT_EQ(sessionOf(item).fetchCount(), 1u);
}

TEST_F(FeedItemTest, TimerFetchesEveryInterval) {
    // At 0.5 ms per second, a one-minute rate fires every 30 ms; the scale is set back below,
    // since waitUntil failing does not end the test.
    RefreshTimer::setMillisecondsPerSecondForTesting(0.5); // one minute: 30 ms
    auto item = makeItem("Feed", "https://example.org/feed", 1);
    item->startUpdating(false);
    EXPECT_TRUE(testsupport::waitUntil([&] { return sessionOf(item).fetchCount() >= 2; }));
    RefreshTimer::setMillisecondsPerSecondForTesting(1000);
}

// The goodbye line is printed only with the lifetime debug category on: a quit would
// otherwise print one line per subscription and per article.
TEST_F(FeedItemTest, DestructionStopsEverythingAndSaysGoodbyeOnlyWhenAskedTo) {
    // Run once with the library debug category off and once with it on; the rules are cleared
    // after each pass.
    for (const bool lifetimeLines : {false, true}) {
        SCOPED_TRACE(lifetimeLines);
        QLoggingCategory::setFilterRules(lifetimeLines ? "newsdrop.library.debug=true" : "");
        // The session outlives the item here, so its delegate can be checked once the item is
        // gone.
        std::shared_ptr<FakeFeedSession> session;
        QString printed;
        {
            testsupport::StdoutCapture capture;
            {
                // The item, its one article and its timer live only in this block; leaving it
                // destroys them while output is still captured.
                auto item = makeItem("");
                session = std::static_pointer_cast<FakeFeedSession>(sessions.made.back());
                session->feed()->setTitle("Titled");
                item->setArticles({std::make_shared<FeedItemArticle>(std::make_shared<VellumEntry>(), item)});
                item->startUpdating(false);
            }
            printed = capture.text();
        }
        QLoggingCategory::setFilterRules("");
        // Destruction detaches the item from its session. The lines come article first, then the
        // item, named by its feed title because its stored name was empty.
        EXPECT_EQ(session->delegate(), nullptr);
        EXPECT_EQ(printed, lifetimeLines ? "Removing FeedItemArticle\nRemoving FeedItem: Titled\n" : "");
    }
}

TEST(RefreshInterval, MinutesBecomeSecondsThroughSinglePrecision) {
    // The largest minute count whose product with 60 still fits in a qint64.
    constexpr qint64 largestMinutes = LLONG_MAX / 60;
    struct Row {
        const char* what;
        qint64 minutes;
        // nullopt stands for an interval that cannot be represented.
        std::optional<double> seconds;
    } rows[] = {
        {"ordinary", 30, 1800.0},
        {"one minute", 1, 60.0},
        // Zero or negative only come from an edited file: held at one minute.
        {"zero", 0, 60.0},
        {"negative", -5, 60.0},
        // Past QTimer's int milliseconds, still exact.
        {"40,000 minutes", 40000, 2'400'000.0},
        // Above 2^24 seconds single precision rounds (ties to even).
        {"rounded", 1'118'483, 67'108'976.0},
        // The product must fit in 64 bits.
        {"largest that fits", largestMinutes, static_cast<double>(static_cast<float>(largestMinutes * 60))},
        {"overflow", largestMinutes + 1, std::nullopt},
        {"negative overflow", LLONG_MIN / 60 - 1, std::nullopt},
    };
    // Worked rounding: 1,118,483 minutes is 67,108,980 seconds. Floats between 2^26 and 2^27 are 8
    // apart, and 67,108,980 lies 116 above 2^26, 14.5 steps. That tie rounds to the even step 14,
    // giving 67,108,976.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(refreshIntervalSeconds(row.minutes), row.seconds);
    }
}

// Uses the default 1000 ms per second, which earlier tests restore.
TEST(RefreshTimer, LongIntervalsNeverWrapIntoShortOnes) {
    int fired = 0;
    // 2.4e6 seconds is 2.4e9 ms, past INT_MAX; 5.5e17 seconds is 5.5e20 ms, past the qint64 range.
    for (double seconds : {2'400'000.0, 67'108'976.0, 5.5e17}) {
        SCOPED_TRACE(seconds);
        RefreshTimer timer(seconds, [&] { ++fired; });
        const auto remaining = timer.remainingMilliseconds();
        if (seconds < 1e12) {
            ASSERT_TRUE(remaining);
            EXPECT_GT(*remaining, static_cast<qint64>(INT_MAX));
        } else {
            EXPECT_EQ(remaining, std::nullopt) << "beyond any clock: never fires";
        }
        // None of the timers may fire during the drain, so an overflow wrapping into a short delay
        // would show as fired > 0.
        testsupport::drainEvents();
    }
    EXPECT_EQ(fired, 0);
}

// Timers share one clock: those due together fire a slice per turn of the event loop
// (a library started at once comes due at once), and one ended by another's call, or
// by its own, is never called again.
TEST(RefreshTimer, TimersDueTogetherFireInTurnsAndOnlyWhileAlive) {
    // At 0.05 ms per second, each 60-second timer is due after 3 ms.
    RefreshTimer::setMillisecondsPerSecondForTesting(0.05); // one minute: 3 ms
    constexpr int count = 40;
    std::vector<std::unique_ptr<RefreshTimer>> timers(count);
    std::vector<int> fired(count, 0);
    int total = 0;
    std::optional<int> firedWhenPostedCallRan;
    for (int i = 0; i < count; ++i) {
        // Timer 0's first call destroys timer 1 and posts a call that notes how many calls had run
        // by then; timer 5 destroys itself inside its own call.
        timers[i] = std::make_unique<RefreshTimer>(60, [&, i] {
            ++fired[i];
            ++total;
            if (i == 0 && fired[0] == 1) {
                timers[1].reset();
                platform::dispatchToMain([&] { firedWhenPostedCallRan = total; });
            }
            if (i == 5)
                timers[5].reset();
        });
    }
    // Every one is due before the event loop runs again.
    QThread::msleep(20);
    // Waits only for timers 2 onward, since timer 1 never gets its turn.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return std::all_of(fired.begin() + 2, fired.end(), [](int n) { return n >= 1; }); }));
    RefreshTimer::setMillisecondsPerSecondForTesting(1000);
    EXPECT_EQ(fired[1], 0) << "ended before its turn";
    EXPECT_EQ(fired[5], 1) << "ended by its own call";
    ASSERT_TRUE(firedWhenPostedCallRan);
    // All but the one ended would fire in one turn without slices.
    EXPECT_LT(*firedWhenPostedCallRan, count - 1) << "the event loop turned between slices";
}

namespace {
// Notes the thread that destroys it, that is the thread that destroyed its item.
class ThreadNotingSession : public FakeFeedSession {
  public:
    // destroyedOn must outlive the session, because the destructor writes through it.
    ThreadNotingSession(const QUrl& url, QThread** destroyedOn)
        : FakeFeedSession(url), m_destroyedOn(destroyedOn) {}
    ~ThreadNotingSession() override { *m_destroyedOn = QThread::currentThread(); }

  private:
    QThread** m_destroyedOn;
};
} // namespace

// The worker thread drops the last reference, and destruction is expected on the main thread
// instead; waitUntil runs the event loop so that work can happen there.
TEST(FeedItemLifetime, LastReleaseOnTheFetchQueueStillEndsTheItemOnTheMainThread) {
    QThread* destroyedOn = nullptr;
    auto item = FeedItem::create("Feed", QUrl("https://example.org/feed"), 30, {}, {}, [&](const QUrl& url) {
        return std::make_shared<ThreadNotingSession>(url, &destroyedOn);
    });
    item->startUpdating(false);
    // The fetch's queue asks its question while the main thread lets the item go.
    std::shared_ptr<VellumSessionDelegate> held = item;
    item.reset();
    std::unique_ptr<QThread> worker(
        testsupport::startThread([held = std::move(held)]() mutable { held.reset(); }));
    testsupport::joinThread(*worker);
    ASSERT_TRUE(testsupport::waitUntil([&] { return destroyedOn != nullptr; }));
    EXPECT_EQ(destroyedOn, QCoreApplication::instance()->thread());
}

// A quit tears down every group, subscription and article, and a refresh can fail for
// each subscription: none of that may bury the lines a user needs.
TEST_F(FeedItemTest, RefreshAndQuitOfASmallLibraryPrintNothingByDefault) {
    // The check means nothing if the environment's logging rules turn debug lines on.
    if (!qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        GTEST_SKIP() << "QT_LOGGING_RULES turns debug lines on";
    testsupport::StdoutCapture capture;
    {
        // Three subscriptions in one group, each parsed into two articles, then failing with a
        // connection error.
        auto group = std::make_shared<FeedGroup>("News");
        for (int i = 0; i < 3; ++i) {
            auto item = makeItem(QStringLiteral("Feed %1").arg(i));
            auto feed = sessionOf(item).feed();
            feed->setEntries({makeLinkedEntry("a", "https://example.org/a"),
                              makeLinkedEntry("b", "https://example.org/b")});
            item->handleFinishedParsing();
            ASSERT_EQ(item->articles().size(), 2u);
            item->handleFailure(
                VellumSessionError::connection(VellumSessionError::Underlying{5, "Operation timed out"}));
            group->insertChild(item, i);
        }
    }
    // Neither the failures nor the teardown of the group, items and articles may print anything
    // under default logging.
    EXPECT_EQ(capture.text(), QString());
}
