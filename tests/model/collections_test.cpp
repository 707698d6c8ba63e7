/*
 * Tests for the Today, Unread Articles and Saved Articles collections and for
 * CollectionEntityManager, which holds all three and reloads them. The fixture gives each test a
 * temporary folder for user defaults and saved articles, fake sessions so a subscription gets a
 * parse without a network, and a clock closure that reads the mutable `now`, so a test can move
 * time forward. addItem creates a subscription, puts entries into its fake session's feed, runs
 * handleFinishedParsing and appends it to the feeds manager, where every collection reads it. The
 * tests cover Today's date filter and ordering, when reloads happen, how the show preferences
 * limit updateCollections, the notifications the saved collection follows, and whether a partial
 * update matches a full build.
 */
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "fakefeedsession.h"
#include "model/collectionentitymanager.h"
#include "model/feedsmanager.h"
#include "model/preferencekeys.h"
#include "model/preferences.h"
#include "model/savedarticlesmanager.h"
#include "platform/notificationcenter.h"
#include "platform/userdefaults.h"
#include "model/notificationnames.h"

namespace {

// A fixed day, so results do not depend on the real clock; `now` and every article time below are
// built from it.
const QDate today(2026, 12, 14);

// The QDateTime is built from a date and a time alone, so it is in local time.
QDateTime at(const QDate& date, int hour, int minute = 0) {
    return QDateTime(date, QTime(hour, minute));
}

class CollectionsTest : public ::testing::Test {
  protected:
    // Registers the default preference values before each test, so the show keys have values
    // before any test sets them.
    void SetUp() override { model::registerDefaultPreferences(defaults); }

    // Gives a new subscription one parse with articles updated at `dates`.
    FeedItemPtr addItem(const std::vector<std::pair<QString, QDateTime>>& articles) {
        auto item =
            FeedItem::create("Feed", QUrl("https://example.org/feed"), 30, {}, {}, sessions.factory());
        std::vector<VellumEntryPtr> entries;
        for (const auto& [title, date] : articles) {
            auto entry = std::make_shared<VellumEntry>();
            entry->setTitle(title);
            entry->setDateUpdated(date);
            entries.push_back(entry);
        }
        // The entries must be on the session's feed before handleFinishedParsing reads them into
        // articles.
        sessions.made.back()->feed()->setEntries(entries);
        item->handleFinishedParsing();
        // Only subscriptions in feedsManager are seen by the collections.
        feedsManager.appendFeeds({item});
        return item;
    }
    static QStringList titles(const std::vector<FeedItemArticlePtr>& articles) {
        QStringList result;
        for (const auto& article : articles)
            result << article->entry()->title();
        return result;
    }
    // Sets all six menu and browser show keys for the three collections at once.
    void setAllShown(bool shown) {
        namespace k = preferencekeys;
        for (const QString& key :
             {k::showTodayCollectionInMenu, k::showTodayCollectionInFeedsBrowser,
              k::showUnreadCollectionInMenu, k::showUnreadCollectionInFeedsBrowser,
              k::showSavedArticlesCollectionInMenu, k::showSavedArticlesCollectionInFeedsBrowser})
            defaults.setValue(key, shown);
    }

    // Declared first because members are built in declaration order: defaults and
    // savedArticlesManager use the folder's path.
    QTemporaryDir folder;
    platform::UserDefaults defaults{folder.path() + "/Newsdrop.conf"};
    platform::NotificationCenter center;
    FakeSessions sessions;
    FeedsManager feedsManager;
    SavedArticlesManager savedArticlesManager{folder.path()};
    QDateTime now = at(today, 12);
    // Captures `this` and reads `now` on every call, so assigning `now` moves the collection's
    // idea of the current time.
    TodayCollectionEntity::Clock clock = [this] { return now; };
};

TEST_F(CollectionsTest, TodayHoldsTodaysArticlesNewestFirst) {
    addItem(
        {{"nine", at(today, 9)}, {"eleven", at(today, 11)}, {"yesterday", at(today.addDays(-1), 23, 59)}});
    addItem({{"ten", at(today, 10)},
             {"tomorrow", at(today.addDays(1), 0)},
             {"midnight", at(today, 0)},
             {"undated", QDateTime()},
             {"today in UTC", at(today, 11).toUTC()}});
    auto collection = TodayCollectionEntity::make(feedsManager, clock);
    EXPECT_EQ(titles(collection->entities()),
              QStringList({"eleven", "today in UTC", "ten", "nine", "midnight"}));

    // Past midnight only a reload drops them.
    now = at(today.addDays(1), 0, 1);
    // The entities keep their old contents until reload is called.
    EXPECT_EQ(collection->entities().size(), 5u);
    collection->reload();
    // The next day has begun, so only the article at its midnight remains.
    EXPECT_EQ(titles(collection->entities()), QStringList({"tomorrow"}));
}

TEST_F(CollectionsTest, TodayKeepsLibraryOrderAmongEqualDates) {
    std::vector<std::pair<QString, QDateTime>> articles;
    for (int i = 0; i < 40; ++i)
        articles.emplace_back(QString::number(i), at(today, i % 2 ? 10 : 8));
    addItem(articles);
    QStringList expected;
    // Expected: the 10:00 articles 1, 3, …, 39 first, then the 8:00 ones 0, 2, …, 38, each group
    // in library order.
    for (int i = 1; i < 40; i += 2)
        expected << QString::number(i);
    for (int i = 0; i < 40; i += 2)
        expected << QString::number(i);
    EXPECT_EQ(titles(TodayCollectionEntity::make(feedsManager, clock)->entities()), expected);
}

TEST_F(CollectionsTest, UnreadHoldsUnreadArticlesInLibraryOrder) {
    auto first = addItem({{"a", at(today, 9)}, {"b", at(today, 9)}});
    addItem({{"c", at(today, 9)}});
    // Marks "a", the first article of the first subscription, as read, so it leaves the unread
    // list.
    first->markArticle(*first->articles()[0], ArticleStateFilter::read);
    EXPECT_EQ(titles(UnreadArticlesCollectionEntity::make(feedsManager)->entities()),
              QStringList({"b", "c"}));
}

TEST_F(CollectionsTest, UpdateCollectionsReloadsOnlyShownCollections) {
    // Built before any subscription exists, so Today starts empty.
    CollectionEntityManager manager(feedsManager, savedArticlesManager, defaults, &center, clock);
    EXPECT_TRUE(manager.todayCollectionEntity()->entities().empty());
    auto item = addItem({{"a", at(today, 9)}});
    // Every article is saved, so only the show preferences can keep the saved collection empty.
    savedArticlesManager.setSavedArticles(item->articles());

    setAllShown(false);
    // With everything hidden, the update reloads nothing although an article now exists.
    manager.updateCollections();
    EXPECT_TRUE(manager.todayCollectionEntity()->entities().empty());
    EXPECT_TRUE(manager.unreadArticlesCollectionEntity()->entities().empty());
    EXPECT_TRUE(manager.savedArticlesCollectionEntity()->entities().empty());

    // Showing Today in the feeds browser alone is enough to reload it; Unread stays empty because
    // both of its keys are still false.
    defaults.setValue(preferencekeys::showTodayCollectionInFeedsBrowser, true);
    manager.updateCollections();
    EXPECT_EQ(manager.todayCollectionEntity()->entities().size(), 1u);
    EXPECT_TRUE(manager.unreadArticlesCollectionEntity()->entities().empty());
}

TEST_F(CollectionsTest, SavedCollectionFollowsTheNotificationsEvenWhenHidden) {
    setAllShown(false);
    auto item = addItem({{"a", at(today, 9)}, {"b", at(today, 9)}});
    auto collection = SavedArticlesCollectionEntity::make(savedArticlesManager, &center);
    EXPECT_TRUE(collection->entities().empty());
    savedArticlesManager.setSavedArticles({item->articles()[1]});
    // A save notification without a sender already refreshes the collection, though every
    // collection is hidden.
    center.post(notificationnames::articlesDidSaveArticle);
    EXPECT_EQ(titles(collection->entities()), QStringList({"b"}));
    savedArticlesManager.setSavedArticles({});
    // The unsave notification, here sent with the manager as its sender, refreshes it as well.
    center.post(notificationnames::articlesDidUnsaveArticle, &savedArticlesManager);
    EXPECT_TRUE(collection->entities().empty());
}

TEST_F(CollectionsTest, NewCollectionsAreFilledAndNamed) {
    addItem({{"a", at(today, 9)}});
    // Construction fills the collections straight away, without any call to updateCollections.
    CollectionEntityManager manager(feedsManager, savedArticlesManager, defaults, &center, clock);
    EXPECT_EQ(manager.todayCollectionEntity()->name(), "Today");
    EXPECT_EQ(manager.unreadArticlesCollectionEntity()->name(), "Unread Articles");
    EXPECT_EQ(manager.savedArticlesCollectionEntity()->name(), "Saved Articles");
    EXPECT_EQ(manager.todayCollectionEntity()->entities().size(), 1u);
    EXPECT_EQ(manager.unreadArticlesCollectionEntity()->entities().size(), 1u);
    EXPECT_FALSE(manager.todayCollectionEntity()->isGroup());
}

} // namespace

// The rows run in order on shared state, each one building on the last; after each change the
// manager is told only which subscriptions changed. Its Today and Unread contents must then equal
// a fresh Today build and feedsManager's unread list.
TEST_F(CollectionsTest, AnUpdateForSomeSubscriptionsGivesWhatAReloadGives) {
    setAllShown(true);
    const auto reparse = [](const FeedItemPtr& item,
                            const std::vector<std::pair<QString, QDateTime>>& articles) {
        std::vector<VellumEntryPtr> entries;
        for (const auto& [title, date] : articles) {
            auto entry = std::make_shared<VellumEntry>();
            entry->setTitle(title);
            entry->setDateUpdated(date);
            entries.push_back(entry);
        }
        // The cast holds because every item here was made by the fixture's factory of fake
        // sessions.
        static_cast<FakeFeedSession&>(item->vellumSession()).feed()->setEntries(entries);
        item->handleFinishedParsing();
    };
    const FeedItemPtr a = addItem({{"a9", at(today, 9)}, {"a-old", at(today.addDays(-3), 9)}});
    const FeedItemPtr b = addItem({{"b10", at(today, 10)}, {"b8", at(today, 8)}});
    const FeedItemPtr c = addItem({{"c-old", at(today.addDays(-1), 9)}});
    CollectionEntityManager manager(feedsManager, savedArticlesManager, defaults, &center, clock);
    FeedItemPtr late;

    struct Row {
        const char* what;
        std::function<std::vector<FeedItemPtr>()> change; // gives the subscriptions it changed
    } rows[] = {
        {"a refresh with new articles, one of today",
         [&] {
             reparse(b,
                     {{"b11", at(today, 11)}, {"b10", at(today, 10)}, {"b-old", at(today.addDays(-2), 1)}});
             return std::vector<FeedItemPtr>{b};
         }},
        {"marks in two subscriptions",
         [&] {
             // Marks "a9" in a and "b8" in b, so the update has to handle two subscriptions at
             // once.
             feedsManager.markArticles({a->articles()[0], b->articles()[1]}, ArticleStateFilter::read);
             return std::vector<FeedItemPtr>{a, b};
         }},
        {"a refresh that empties a subscription",
         [&] {
             reparse(a, {});
             return std::vector<FeedItemPtr>{a};
         }},
        {"a refresh that fills it again, before the others",
         [&] {
             // Subscription a comes before b and c in the library, so its new articles have to
             // land ahead of theirs.
             reparse(a, {{"a12", at(today, 12)}, {"a1", at(today, 1)}});
             return std::vector<FeedItemPtr>{a};
         }},
        {"a subscription the last reload did not know",
         [&] {
             // Added after the manager was built, so the update must take in a subscription it has
             // not seen before.
             late = addItem({{"late", at(today, 7)}});
             return std::vector<FeedItemPtr>{late};
         }},
        {"past midnight",
         [&] {
             // Time moves past midnight while only c changes, so the update must still drop the
             // earlier day's articles from a and b to match a fresh build.
             now = at(today.addDays(1), 0, 1);
             reparse(c, {{"c-new", at(today.addDays(1), 0)}});
             return std::vector<FeedItemPtr>{c};
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        manager.updateCollections(row.change());
        EXPECT_EQ(titles(manager.todayCollectionEntity()->entities()),
                  titles(TodayCollectionEntity::make(feedsManager, clock)->entities()));
        EXPECT_EQ(titles(manager.unreadArticlesCollectionEntity()->entities()),
                  titles(feedsManager.articles(ArticleStateFilter::unread)));
    }
}
