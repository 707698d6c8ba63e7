#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "VellumParser/vellumsession.h"
#include "model/feeditem.h"
#include "model/librarystorage.h"
#include "model/uuidtext.h"
#include "model/vellumfeedsession.h"
#include "recordingdelegate.h"
#include "support/eventloop.h"
#include "support/fakereachability.h"
#include "support/httptestserver.h"

using testsupport::HttpResponseScript;

namespace {

// The channel links to the local server, whose start page the icon lookup then asks
// for (and gets a 404): no request leaves the machine.
QByteArray rss(const QUrl& site, const QStringList& titles) {
    QByteArray items;
    for (const auto& title : titles)
        items += "<item><title>" + title.toUtf8() + "</title><link>https://example.org/" + title.toUtf8() +
                 "</link></item>";
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Local</title>"
           "<link>" +
           site.toString().toUtf8() + "</link>" + items + "</channel></rss>";
}

class FeedItemFetchTest : public ::testing::Test {
  protected:
    // A minute: 1.2 s, more than a fetch and its parse take on a loaded machine under a
    // sanitizer; a firing during a fetch would restart it.
    void SetUp() override { RefreshTimer::setMillisecondsPerSecondForTesting(20); }
    void TearDown() override {
        RefreshTimer::setMillisecondsPerSecondForTesting(1000);
        // Let the sessions' network objects finish their deferred deletion while the
        // application still exists.
        testsupport::drainEvents();
    }

    FeedItemPtr makeItem(const QString& path) {
        auto item = FeedItem::create("", server.url(path), 1, {}, {}, [this](const QUrl& url) {
            return std::make_shared<VellumFeedSession>(VellumSession::create(url, reachability));
        });
        item->setDelegate(delegate);
        return item;
    }

    // A first run: `path` answers `first`, then 304 to every later request; the
    // reader marks the second article read and the item's files are saved in `folder`.
    FeedItemPtr firstRunSaved(const QTemporaryDir& folder, const HttpResponseScript& first,
                              const QString& path = "/feed.xml") {
        HttpResponseScript notModified = HttpResponseScript::ok({});
        notModified.status = 304;
        server.setRouteSequence(path, {first, notModified});
        for (const char* sub : {"Data", "Caches", "Images"})
            QDir(folder.path()).mkpath(sub);
        auto item = makeItem(path);
        item->startUpdating(true);
        EXPECT_TRUE(testsupport::waitUntil([&] { return delegate->finished.size() == 1; }));
        if (item->articles().size() == 2)
            item->markArticle(*item->articles()[1], ArticleStateFilter::read);
        EXPECT_TRUE(LibraryStorage(folder.path()).saveItemFiles({item}));
        return item;
    }
    testsupport::HttpTestServer server;
    std::shared_ptr<testsupport::FakeReachability> reachability =
        std::make_shared<testsupport::FakeReachability>(true);
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

} // namespace

TEST_F(FeedItemFetchTest, RefreshesOnItsTimerAndReportsOnlyNewArticles) {
    const QByteArray second = rss(server.url("/"), {"one", "two", "three"});
    server.setRouteSequence("/feed.xml", {HttpResponseScript::ok(rss(server.url("/"), {"one", "two"})),
                                          HttpResponseScript::ok(second)});
    auto item = makeItem("/feed.xml");
    item->startUpdating(false);
    EXPECT_EQ(server.hitCount("/feed.xml"), 0) << "nothing before the first firing";

    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->finished.size() >= 2; }));
    EXPECT_EQ(delegate->finished[0].newArticles.size(), 2u);
    ASSERT_EQ(delegate->finished[1].newArticles.size(), 1u);
    EXPECT_EQ(delegate->finished[1].newArticles[0]->entry()->title(), "three");
    EXPECT_EQ(item->articles().size(), 3u);
    EXPECT_EQ(item->name(), "Local") << "a nameless subscription shows the feed's title";
    EXPECT_FALSE(item->storedText().isEmpty());
    EXPECT_TRUE(delegate->failed.empty());

    const auto requests = server.requestsFor("/feed.xml");
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_TRUE(requests[0].header("User-Agent").startsWith("Newsdrop/"));
    EXPECT_TRUE(requests[0].header("User-Agent").contains("(Linux; "));
}

TEST_F(FeedItemFetchTest, ConnectionFailureReparsesTheLastGoodText) {
    // Only the two fetches asked for here: a timer's fetch on a slow machine would
    // take the dropped connection first.
    RefreshTimer::setMillisecondsPerSecondForTesting(1000);
    server.setRouteSequence("/flaky.xml", {HttpResponseScript::ok(rss(server.url("/"), {"kept"})),
                                           HttpResponseScript::dropConnection()});
    auto item = makeItem("/flaky.xml");
    item->startUpdating(true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->finished.size() >= 1; }));
    item->markArticle(*item->articles()[0], ArticleStateFilter::read);

    // The server drops the next connection: the cached text stands in, nothing fails.
    item->parse();
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->finished.size() >= 2; }));
    EXPECT_TRUE(delegate->failed.empty());
    EXPECT_TRUE(delegate->finished[1].newArticles.empty());
    ASSERT_EQ(item->articles().size(), 1u);
    EXPECT_EQ(item->articles()[0]->entry()->state(), VellumEntry::State::read);
}

// A document cut short (its Content-Length stops mid-entry) is a failed refresh: the
// articles, their read states and the stored text stay those of the last good one.
TEST_F(FeedItemFetchTest, ADocumentCutShortLeavesTheStoredFeedAsItWas) {
    RefreshTimer::setMillisecondsPerSecondForTesting(1000);
    QStringList titles;
    for (int i = 0; i < 50; ++i)
        titles << QStringLiteral("entry%1").arg(i);
    const QByteArray whole = rss(server.url("/"), titles);
    HttpResponseScript cut = HttpResponseScript::ok(whole);
    cut.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray::number(whole.size() / 2)));
    server.setRouteSequence("/feed.xml", {HttpResponseScript::ok(whole), cut});
    auto item = makeItem("/feed.xml");
    item->startUpdating(true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->finished.size() == 1; }));
    item->markArticle(*item->articles()[49], ArticleStateFilter::read);
    const auto stored = item->storedText().read();

    item->parse();
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->failed.size() == 1; }));
    EXPECT_EQ(delegate->finished.size(), 1u);
    ASSERT_EQ(item->articles().size(), 50u);
    EXPECT_EQ(item->articles()[49]->entry()->state(), VellumEntry::State::read);
    EXPECT_EQ(item->storedText().read(), stored);
}

// The next start asks with the stored validators; a 304 keeps the stored feed with
// its read states, and so does every 304 after it, without a parse or a report. With
// its parsed form beside the text, the articles are there at load and no 304 parses;
// a text found without one is parsed at the 304, and the next save writes it.
TEST_F(FeedItemFetchTest, NotModifiedKeepsTheStoredFeedAndItsReadStates) {
    RefreshTimer::setMillisecondsPerSecondForTesting(1000);
    HttpResponseScript first = HttpResponseScript::ok(rss(server.url("/"), {"one", "two"}));
    first.headers.append(qMakePair(QByteArray("ETag"), QByteArray("\"v1\"")));
    first.headers.append(qMakePair(QByteArray("Last-Modified"), QByteArray("Mon, 14 Dec 2026 09:00:00 GMT")));
    for (const bool hasParsedForm : {true, false}) {
        SCOPED_TRACE(hasParsedForm ? "with its parsed form" : "a text without its parsed form");
        const QString path = hasParsedForm ? "/parsed.xml" : "/text.xml";
        delegate = std::make_shared<RecordingDelegate>();
        QTemporaryDir folder;
        const FeedItemPtr before = firstRunSaved(folder, first, path);
        ASSERT_EQ(before->articles().size(), 2u);
        const QString parsedPath = folder.path() + "/Data/" + model::uuidText(before->uuid()) + ".parsedfeed";
        ASSERT_TRUE(QFileInfo::exists(parsedPath));
        if (!hasParsedForm) {
            ASSERT_TRUE(QFile::remove(parsedPath));
        }

        // The next run asks conditionally.
        delegate->finished.clear();
        auto after = makeItem(path);
        after->setUuid(before->uuid());
        LibraryStorage storage(folder.path());
        storage.loadItemFiles({after});
        EXPECT_EQ(after->articles().size(), hasParsedForm ? 2u : 0u);
        const VellumEntryPtr atLoad = after->articles().empty() ? nullptr : after->articles()[0]->entry();
        after->startUpdating(true);
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return server.hitCount(path) == 2 && delegate->finished.size() == 1; }));
        testsupport::drainEvents();
        const auto requests = server.requestsFor(path);
        ASSERT_EQ(requests.size(), 2);
        EXPECT_TRUE(requests[0].header("If-None-Match").isNull());
        EXPECT_EQ(requests[1].header("If-None-Match"), "\"v1\"");
        EXPECT_EQ(requests[1].header("If-Modified-Since"), "Mon, 14 Dec 2026 09:00:00 GMT");
        ASSERT_EQ(delegate->finished.size(), 1u);
        EXPECT_TRUE(delegate->finished[0].newArticles.empty());
        ASSERT_EQ(after->articles().size(), 2u);
        EXPECT_EQ(after->articles()[0]->entry()->title(), "one");
        EXPECT_EQ(after->articles()[0]->entry()->state(), VellumEntry::State::unread);
        EXPECT_EQ(after->articles()[1]->entry()->state(), VellumEntry::State::read);
        if (hasParsedForm) {
            EXPECT_EQ(after->articles()[0]->entry(), atLoad) << "the 304 parsed the text again";
        }

        after->parse();
        ASSERT_TRUE(testsupport::waitUntil([&] { return server.hitCount(path) == 3; }));
        testsupport::drainEvents();
        EXPECT_EQ(delegate->finished.size(), 1u);
        EXPECT_TRUE(delegate->failed.empty());
        ASSERT_EQ(after->articles().size(), 2u);
        EXPECT_EQ(after->articles()[1]->entry()->state(), VellumEntry::State::read);
        EXPECT_EQ(after->storedText().read(), before->storedText().read());

        EXPECT_TRUE(storage.saveItemFiles({after}));
        EXPECT_TRUE(QFileInfo::exists(parsedPath)) << "the next save writes the parsed form";
    }
}

// The start fetches while the stored files are still being read: the fetch waits for
// them, so it asks with the stored validators, and the 304 keeps the stored feed and
// its read states.
TEST_F(FeedItemFetchTest, NotModifiedWhileTheFilesAreReadKeepsTheStoredFeed) {
    RefreshTimer::setMillisecondsPerSecondForTesting(1000);
    HttpResponseScript first = HttpResponseScript::ok(rss(server.url("/"), {"one", "two"}));
    first.headers.append(qMakePair(QByteArray("ETag"), QByteArray("\"v1\"")));
    QTemporaryDir folder;
    const FeedItemPtr before = firstRunSaved(folder, first);
    ASSERT_EQ(before->articles().size(), 2u);

    auto after = makeItem("/feed.xml");
    after->setUuid(before->uuid());
    LibraryStorage storage(folder.path());
    storage.loadItemFilesInBackground({after});
    after->startUpdating(true);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return server.hitCount("/feed.xml") == 2 && delegate->finished.size() == 2; }));
    testsupport::drainEvents();
    const auto requests = server.requestsFor("/feed.xml");
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].header("If-None-Match"), "\"v1\"");
    ASSERT_EQ(after->articles().size(), 2u);
    EXPECT_EQ(after->articles()[1]->entry()->state(), VellumEntry::State::read);
    EXPECT_EQ(after->storedText().read(), before->storedText().read());
}
