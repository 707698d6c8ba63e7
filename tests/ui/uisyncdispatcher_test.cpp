/*
 * Tests UISyncDispatcher, a shared instance used by all tests, through two recorders.
 * RecordingShell installs itself as the dispatcher's shell while it lives and logs every call,
 * keeping the sync steps in order in syncs; NotificationLog observes the dispatcher's two
 * notifications on the default center. Feed items are built with InertFeedSession, so nothing is
 * fetched. The last test connects a FeedsManager to the dispatcher as observer and, after each
 * library change and a drain of events, compares the recorded sync steps with the expected list.
 */
#include <QBuffer>
#include <QIcon>
#include <QImage>
#include <functional>
#include <gtest/gtest.h>

#include "model/feedgroup.h"
#include "model/feedsmanager.h"
#include "model/inertfeedsession.h"
#include "platform/notificationcenter.h"
#include "support/eventloop.h"
#include "ui/uisyncdispatcher.h"
#include "model/notificationnames.h"

namespace {

struct Posted {
    QString name;
    const void* object;
    QVariantMap userInfo;
};

class NotificationLog {
  public:
    // Observes with no object given, so a post from any sender is recorded; the observations are
    // kept in m_observations for the log's lifetime.
    NotificationLog() {
        for (const QString& name :
             {notificationnames::syncDidReceiveNewArticles, notificationnames::syncDidUpdateFeedItemImage})
            m_observations.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this](const platform::Notification& n) {
                    posted.push_back({n.name, n.object, n.userInfo});
                }));
    }
    std::vector<Posted> posted;

  private:
    std::vector<platform::NotificationCenter::Observation> m_observations;
};

// The shell the dispatcher reports to while the test runs; records what it is asked.
class RecordingShell : public UISyncDispatcher::Shell {
  public:
    // The dispatcher is shared across tests, so the destructor clears the shell and the dispatcher
    // keeps no pointer to a destroyed one.
    RecordingShell() { UISyncDispatcher::shared()->setShell(this); }
    ~RecordingShell() override { UISyncDispatcher::shared()->setShell(nullptr); }

    void updateCollections() override {
        ++collectionUpdates;
        syncs << "collections";
    }
    void requestMenuUpdate() override {
        ++menuUpdates;
        syncs << "menu";
    }
    void updateCollections(const std::vector<FeedItemPtr>& items) override {
        syncs << "collections " + names(items);
    }
    void requestMenuUpdate(const std::vector<FeedItemPtr>& items) override {
        syncs << "menu " + names(items);
    }
    // Joins the item names with commas, so a change naming a and b is logged as "collections a,b".
    static QString names(const std::vector<FeedItemPtr>& items) {
        QStringList names;
        for (const FeedItemPtr& item : items)
            names << item->name();
        return names.join(",");
    }
    void notifyNewArticles(const FeedItemPtr& item,
                           const std::vector<FeedItemArticlePtr>& articles) override {
        notifiedNewArticles.emplace_back(item, articles.size());
    }
    void notifyError(const FeedItemPtr& item) override { notifiedErrors.push_back(item); }

    std::vector<std::pair<FeedItemPtr, size_t>> notifiedNewArticles;
    std::vector<FeedItemPtr> notifiedErrors;
    int collectionUpdates = 0;
    int menuUpdates = 0;
    // The sync path's steps in order; a subscription's change names it.
    QStringList syncs;
};

// Drains pending events first, so requests queued for a later turn are counted too.
int menuRequests(RecordingShell& shell) {
    testsupport::drainEvents();
    return shell.menuUpdates;
}

FeedItemPtr makeFeedItem(const QString& name, const QStringList& titles = {}) {
    FeedItemPtr item =
        FeedItem::create(name, QUrl("http://127.0.0.1/" + name), 30, {}, {}, InertFeedSession::factory());
    std::vector<FeedItemArticlePtr> articles;
    for (const QString& title : titles) {
        auto entry = std::make_shared<VellumEntry>();
        entry->setTitle(title);
        articles.push_back(std::make_shared<FeedItemArticle>(entry, item));
    }
    item->setArticles(std::move(articles));
    return item;
}

} // namespace

TEST(UISyncDispatcher, FinishedParseNotifiesOnlyWithNewArticlesButAlwaysPosts) {
    RecordingShell app;
    NotificationLog log;
    FeedItemPtr item = makeFeedItem("Feed", {"A", "B"});
    const auto& dispatcher = UISyncDispatcher::shared();

    // The first call reports two new articles, the second none.
    dispatcher->feedItemDidFinishParsing(item, item->articles());
    dispatcher->feedItemDidFinishParsing(item, {});
    ASSERT_EQ(app.notifiedNewArticles.size(), 1u);
    // Only the parse with new articles reaches the shell, with its count of 2.
    EXPECT_EQ(app.notifiedNewArticles[0].second, 2u);
    // The sync path follows the library's announcement of the parse, not the report.
    EXPECT_EQ(menuRequests(app), 0);
    ASSERT_EQ(log.posted.size(), 2u);
    EXPECT_EQ(log.posted[0].object, item.get());
    EXPECT_EQ(log.posted[0].userInfo.value("newArticles"), QVariant(true));
    // Both parses are posted, flagged true and false for new articles.
    EXPECT_EQ(log.posted[1].userInfo.value("newArticles"), QVariant(false));
}

TEST(UISyncDispatcher, FailureOnlyNotifiesAndDiscoveryChangesNothing) {
    RecordingShell app;
    NotificationLog log;
    FeedItemPtr item = makeFeedItem("Feed");
    const auto& dispatcher = UISyncDispatcher::shared();

    // A failure without details still reaches the shell's error report.
    dispatcher->feedItemDidFail(item, std::nullopt);
    dispatcher->feedItemDidDiscoverFeedItems(item, {makeFeedItem("Found")});
    EXPECT_EQ(app.notifiedErrors, std::vector<FeedItemPtr>{item});
    EXPECT_EQ(app.collectionUpdates, 0);
    EXPECT_EQ(menuRequests(app), 0);
    EXPECT_TRUE(log.posted.empty());
}

TEST(UISyncDispatcher, IconSyncsAndPostsOnlyWhenTheBytesAreAnImage) {
    RecordingShell app;
    NotificationLog log;
    FeedItemPtr item = makeFeedItem("Feed");
    const auto& dispatcher = UISyncDispatcher::shared();

    // Neither a missing icon nor bytes that do not decode as an image may post or sync.
    dispatcher->feedItemHasImageData(item); // no icon
    item->setFeedImageData(QByteArray("not an image"));
    dispatcher->feedItemHasImageData(item);
    EXPECT_TRUE(log.posted.empty());
    EXPECT_EQ(app.collectionUpdates, 0);

    // A 4×4 blue image is encoded as PNG in memory to give bytes that decode.
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    item->setFeedImageData(png);
    dispatcher->feedItemHasImageData(item);
    ASSERT_EQ(log.posted.size(), 1u);
    EXPECT_EQ(log.posted[0].name, "UISyncDispatcherDidUpdateFeedItemImage");
    EXPECT_TRUE(log.posted[0].userInfo.value("image").canConvert<QIcon>());
}

TEST(UISyncDispatcher, EveryChangeTheLibraryAnnouncesRunsTheSyncPathAndAMoveOnlyAsksForTheMenu) {
    RecordingShell app;
    const auto& dispatcher = UISyncDispatcher::shared();
    FeedsManager library(dispatcher);
    library.addObserver(*dispatcher);
    const FeedItemPtr a = makeFeedItem("a", {"a1"});
    const FeedItemPtr b = makeFeedItem("b", {"b1"});
    const auto group = std::make_shared<FeedGroup>("g");
    library.importFeeds({a, group, b}, false);
    // The import's own syncs are drained here, so the first row starts with an empty log.
    testsupport::drainEvents();

    // A change of the tree reloads the collections on the next turn and rebuilds the
    // menu; a change inside subscriptions names them, for the shell to follow alone.
    struct Row {
        const char* what;
        std::function<void()> change;
        QStringList syncs;
    };
    // Tree changes log "menu" first and "collections" later, as the reload waits for the next
    // turn; changes within a subscription log both steps at once, naming it.
    const Row rows[] = {
        {"an entry added",
         [&] { library.insertFeed(makeFeedItem("c"), -1, group); },
         {"menu", "collections"}},
        {"an entry deleted", [&] { library.deleteFeed(b, nullptr); }, {"menu", "collections"}},
        {"Mark All as Read",
         [&] { library.setArticlesState(ArticleStateFilter::read); },
         {"collections a", "menu a"}},
        {"an article read",
         [&] { library.markArticles(a->articles(), ArticleStateFilter::unread); },
         {"collections a", "menu a"}},
        {"two marks",
         [&] {
             library.setArticlesState(ArticleStateFilter::read, a);
             library.setArticlesState(ArticleStateFilter::unread, a);
         },
         {"collections a", "menu a", "collections a", "menu a"}},
        {"a parse", [&] { a->handleFinishedParsing(); }, {"collections a", "menu a"}},
        {"a subscription's edit", [&] { library.noteFeedEdited(a); }, {"collections a", "menu a"}},
        {"a group's edit", [&] { library.noteFeedEdited(group); }, {"menu", "collections"}},
        // The waiting reload reads the mark too.
        {"an entry added and a mark in one turn",
         [&] {
             // The reload waiting for the next turn also covers d's mark, so no "collections d" is
             // logged, only "menu d".
             const FeedItemPtr d = makeFeedItem("d", {"d1"});
             library.insertFeed(d, -1, group);
             library.setArticlesState(ArticleStateFilter::read, d);
         },
         {"menu", "menu d", "collections"}},
        {"a move", [&] { library.moveFeed(a, nullptr, group, 0); }, {"menu"}},
        {"a mark that changes nothing", [&] { library.setArticlesState(ArticleStateFilter::read); }, {}},
        {"the collections' own reload", [&] { library.noteCollectionsReloaded(); }, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        app.syncs.clear();
        row.change();
        testsupport::drainEvents();
        EXPECT_EQ(app.syncs, row.syncs);
    }
    // The dispatcher is shared and outlives this library, so it is unregistered before the library
    // goes.
    library.removeObserver(*dispatcher);
}
