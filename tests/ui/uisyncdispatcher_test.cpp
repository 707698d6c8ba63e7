#include <QBuffer>
#include <QIcon>
#include <QImage>
#include <gtest/gtest.h>

#include "model/inertfeedsession.h"
#include "platform/notificationcenter.h"
#include "support/eventloop.h"
#include "ui/uisyncdispatcher.h"

namespace {

struct Posted {
    QString name;
    const void* object;
    QVariantMap userInfo;
};

class NotificationLog {
  public:
    NotificationLog() {
        for (const QString& name : {UISyncDispatcher::didReceiveNewArticlesNotification,
                                    UISyncDispatcher::didUpdateFeedItemImageNotification})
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
    RecordingShell() { UISyncDispatcher::shared()->setShell(this); }
    ~RecordingShell() override { UISyncDispatcher::shared()->setShell(nullptr); }

    void updateCollections() override { ++collectionUpdates; }
    void requestMenuUpdate() override { ++menuUpdates; }
    void notifyNewArticles(const FeedItemPtr& item,
                           const std::vector<FeedItemArticlePtr>& articles) override {
        notifiedNewArticles.emplace_back(item, articles.size());
    }
    void notifyError(const FeedItemPtr& item) override { notifiedErrors.push_back(item); }

    std::vector<std::pair<FeedItemPtr, size_t>> notifiedNewArticles;
    std::vector<FeedItemPtr> notifiedErrors;
    int collectionUpdates = 0;
    int menuUpdates = 0;
};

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

TEST(UISyncDispatcher, FinishedParseNotifiesOnlyWithNewArticlesButAlwaysSyncsAndPosts) {
    RecordingShell app;
    NotificationLog log;
    FeedItemPtr item = makeFeedItem("Feed", {"A", "B"});
    const auto& dispatcher = UISyncDispatcher::shared();

    dispatcher->feedItemDidFinishParsing(item, item->articles());
    dispatcher->feedItemDidFinishParsing(item, {});
    ASSERT_EQ(app.notifiedNewArticles.size(), 1u);
    EXPECT_EQ(app.notifiedNewArticles[0].second, 2u);
    EXPECT_EQ(menuRequests(app), 2);
    EXPECT_EQ(app.collectionUpdates, 1); // the second sync joined the waiting reload
    ASSERT_EQ(log.posted.size(), 2u);
    EXPECT_EQ(log.posted[0].object, item.get());
    EXPECT_EQ(log.posted[0].userInfo.value("newArticles"), QVariant(true));
    EXPECT_EQ(log.posted[1].userInfo.value("newArticles"), QVariant(false));
}

TEST(UISyncDispatcher, FailureOnlyNotifiesAndDiscoveryChangesNothing) {
    RecordingShell app;
    NotificationLog log;
    FeedItemPtr item = makeFeedItem("Feed");
    const auto& dispatcher = UISyncDispatcher::shared();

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

    dispatcher->feedItemHasImageData(item); // no icon
    item->setFeedImageData(QByteArray("not an image"));
    dispatcher->feedItemHasImageData(item);
    EXPECT_TRUE(log.posted.empty());
    EXPECT_EQ(app.collectionUpdates, 0);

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
    EXPECT_EQ(menuRequests(app), 1);
    EXPECT_EQ(app.collectionUpdates, 1);
}
