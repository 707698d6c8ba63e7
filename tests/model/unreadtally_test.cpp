#include <functional>
#include <gtest/gtest.h>

#include "fakefeedsession.h"
#include "model/feedsmanager.h"
#include "recordingdelegate.h"

namespace {

constexpr auto unreadState = VellumEntry::State::unread;
constexpr auto readState = VellumEntry::State::read;

class UnreadCountTest : public ::testing::Test {
  protected:
    FeedItemPtr makeItem(const QString& name) {
        return FeedItem::create(name, QUrl("https://example.org/" + name), 30, QString(), QString(),
                                sessions.factory());
    }
    // One parse giving `unread` unread and `read` read articles.
    static void parse(const FeedItemPtr& item, int unread, int read = 0) {
        std::vector<VellumEntryPtr> entries;
        for (int i = 0; i < unread + read; ++i) {
            auto entry = std::make_shared<VellumEntry>();
            entry->setTitle(QStringLiteral("%1 %2").arg(item->name()).arg(i));
            entry->setState(i < unread ? unreadState : readState);
            entries.push_back(entry);
        }
        static_cast<FakeFeedSession&>(item->vellumSession()).feed()->setEntries(entries);
        item->handleFinishedParsing();
    }
    // The kept counts agree with a walk of the library, for it and each entry.
    void expectCountsMatchTheArticles(const std::vector<FeedPtr>& entries) {
        EXPECT_EQ(manager.unreadCount(), qint64(manager.articles(ArticleStateFilter::unread).size()));
        for (const FeedPtr& entry : entries) {
            SCOPED_TRACE(entry->name().toStdString());
            EXPECT_EQ(manager.unreadCount(entry),
                      qint64(manager.articles(ArticleStateFilter::unread, entry).size()));
        }
    }

    FakeSessions sessions;
    std::shared_ptr<RecordingDelegate> dispatcher = std::make_shared<RecordingDelegate>();
    FeedsManager manager{dispatcher};
};

} // namespace

TEST_F(UnreadCountTest, FollowsEveryChangeTheLibraryAnnounces) {
    // a [g: x [h: y]] z; `outside` is not in the library.
    const auto a = makeItem("a");
    const auto x = makeItem("x");
    const auto y = makeItem("y");
    const auto z = makeItem("z");
    const auto outside = makeItem("outside");
    parse(a, 2, 1);
    parse(x, 3);
    parse(y, 1, 4);
    parse(z, 5);
    parse(outside, 7);
    const auto g = std::make_shared<FeedGroup>("g");
    const auto h = std::make_shared<FeedGroup>("h");
    const std::vector<FeedPtr> entries{a, x, y, z, g, h};
    manager.appendFeeds({a, g});
    manager.insertFeed(x, -1, g);
    manager.insertFeed(h, -1, g);
    manager.insertFeed(y, -1, h);
    EXPECT_EQ(manager.unreadCount(), 6);
    EXPECT_EQ(manager.unreadCount(g), 4);

    struct Row {
        const char* what;
        std::function<void()> change;
        qint64 total;
    } rows[] = {
        {"a parse", [&] { parse(x, 10, 2); }, 13},
        {"a parse that keeps the read states", [&] { parse(x, 10, 2); }, 13},
        {"a mark of single articles",
         [&] {
             manager.markArticles({x->articles()[0], x->articles()[1], a->articles()[0]},
                                  ArticleStateFilter::read);
         },
         10},
        {"a group marked read", [&] { manager.setArticlesState(ArticleStateFilter::read, g); }, 1},
        {"the library marked unread", [&] { manager.setArticlesState(ArticleStateFilter::unread); }, 20},
        {"an entry appended", [&] { manager.appendFeeds({z}); }, 25},
        {"a subscription moved into a group", [&] { manager.moveFeed(z, nullptr, h, 0); }, 25},
        {"a group removed with what it holds", [&] { manager.deleteFeed(h, g); }, 15},
        {"a parse outside the library", [&] { parse(outside, 9); }, 15},
        {"a parse after leaving the library", [&] { parse(y, 30); }, 15},
        {"the library replaced",
         [&] {
             manager.setFeeds({g, z});
         },
         17},
        {"an import appended", [&] { manager.importFeeds({a}, false); }, 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.change();
        EXPECT_EQ(manager.unreadCount(), row.total);
        expectCountsMatchTheArticles(entries);
    }
}
