/*
 * Tests how the sidebar's outline data controller mirrors the library and the collection
 * preferences. One group covers the root's collections group row and its rows, which follow the
 * three show-collection keys. Others cover the Feeds group tracking library changes, unread
 * counters, which rows each notification redraws through dataChanged, and expansion kept across
 * viewDidAppear reloads. The rest cover icons and item flags. Tests change state through defaults,
 * manager, center posts or direct group edits, then read rows through the fixture's rowNames,
 * signal spies and expectMirrorsLibrary.
 */
#include <QIcon>
#include <QPixmap>
#include <QAbstractButton>
#include <QSignalSpy>
#include <QTreeView>

#include "browser/feeds/feedsoutlineview.h"
#include "browser/preferences/preferencebinder.h"
#include "browser/preferences/preferencescollectionsviewcontroller.h"
#include "feeds/sidebarfixture.h"
#include "model/preferencekeys.h"
#include "platform/mainqueue.h"
#include "support/eventloop.h"
#include "ui/statusicons.h"
#include "ui/uisyncdispatcher.h"
#include "model/notificationnames.h"

namespace {

using CollectionGroupKind = FeedsOutlineViewDataController::CollectionGroupKind;

const QString& didUpdateCollections = notificationnames::preferencesDidUpdateCollections;

class SidebarOutline : public SidebarFixture {
  protected:
    QStringList rootRows() { return rowNames({}); }
    // When the collections group is hidden its index is invalid, and rowNames on it would list the
    // root's rows, so an empty list is returned instead.
    QStringList collectionRows() {
        const QModelIndex group = outline().collectionGroupIndex(CollectionGroupKind::collections);
        return group.isValid() ? rowNames(group) : QStringList();
    }
    // All three keys are written first and then the update notification is posted, so one post
    // carries the whole new setting.
    void setCollections(bool today, bool unread, bool saved) {
        defaults.setValue(preferencekeys::showTodayCollectionInFeedsBrowser, today);
        defaults.setValue(preferencekeys::showUnreadCollectionInFeedsBrowser, unread);
        defaults.setValue(preferencekeys::showSavedArticlesCollectionInFeedsBrowser, saved);
        center.post(didUpdateCollections);
    }
    // Names are taken from the collection entities so the tests do not depend on their wording.
    QString today() { return collections.todayCollectionEntity()->name(); }
    QString unread() { return collections.unreadArticlesCollectionEntity()->name(); }
    QString saved() { return collections.savedArticlesCollectionEntity()->name(); }
};

} // namespace

TEST_F(SidebarOutline, CollectionRowsFollowTheirKeysAtTheirPlaces) {
    sidebar();
    EXPECT_EQ(rootRows(), QStringList({"Collections", "Feeds"}));
    EXPECT_EQ(collectionRows(), QStringList({today(), unread(), saved()}));

    // Today on, unread off and saved on leave two rows: today, then saved.
    setCollections(true, false, true);
    EXPECT_EQ(collectionRows(), QStringList({today(), saved()}));
    setCollections(true, true, true);
    // Unread comes back in the middle, at its own place.
    EXPECT_EQ(collectionRows(), QStringList({today(), unread(), saved()}));

    setCollections(false, false, false);
    // With every key off, the collections group row itself leaves the root.
    EXPECT_EQ(rootRows(), QStringList({"Feeds"}));

    // One key on brings the group back above "Feeds", open.
    setCollections(false, false, true);
    EXPECT_EQ(rootRows(), QStringList({"Collections", "Feeds"}));
    EXPECT_EQ(collectionRows(), QStringList({saved()}));
    EXPECT_TRUE(sidebar().outlineView()->isExpanded(
        outline().collectionGroupIndex(CollectionGroupKind::collections)));
}

TEST_F(SidebarOutline, StartsWithOnlyFeedsWhenEveryCollectionIsOff) {
    defaults.setValue(preferencekeys::showTodayCollectionInFeedsBrowser, false);
    defaults.setValue(preferencekeys::showUnreadCollectionInFeedsBrowser, false);
    defaults.setValue(preferencekeys::showSavedArticlesCollectionInFeedsBrowser, false);
    // The keys are written before any row is read, so the outline starts out with only the Feeds
    // row.
    EXPECT_EQ(rootRows(), QStringList({"Feeds"}));
    // The feeds group opens even when the library is empty.
    EXPECT_TRUE(outline().hasChildren(feedsRow()));
    EXPECT_EQ(outline().rowCount(feedsRow()), 0);
}

TEST_F(SidebarOutline, MirrorsTheLibraryAfterEveryAnnouncedChange) {
    const FeedItemPtr a = makeItem("A");
    const FeedItemPtr inner1 = makeItem("Inner1");
    const FeedGroupPtr inner = makeGroup("Inner", {inner1});
    const FeedGroupPtr outer = makeGroup("Outer", {makeItem("O1"), inner});
    manager.appendFeeds({a, outer});
    sidebar();
    expectMirrorsLibrary();

    // Each change goes through the manager, which announces it, and the outline must match the
    // library right after it.
    const auto step = [&](const char* what, const std::function<void()>& change) {
        SCOPED_TRACE(what);
        change();
        expectMirrorsLibrary();
    };
    step("append", [&] { manager.appendFeeds({makeItem("B"), std::make_shared<FeedSeparator>()}); });
    step("insert into a nested group", [&] { manager.insertFeed(makeItem("Inner2"), 0, inner); });
    // A moves within the top level, from index 0 to index 2.
    step("move down in one list", [&] { manager.moveFeed(a, nullptr, nullptr, 2); });
    step("move into a nested group", [&] { manager.moveFeed(a, nullptr, inner, 1); });
    // Inner leaves Outer and becomes the first top-level entry.
    step("move a group out", [&] { manager.moveFeed(inner, outer, nullptr, 0); });
    step("remove a group", [&] { manager.removeFeed(inner, nullptr); });
    // A setFeeds call replaces the whole library at once.
    step("replace everything", [&] { manager.setFeeds({makeItem("C"), makeGroup("G", {makeItem("G1")})}); });
}

TEST_F(SidebarOutline, CountsShowUnreadArticlesAndNothingForNone) {
    const FeedItemPtr quiet = makeItem("Quiet", 0, 3);
    const FeedGroupPtr inner = makeGroup("Inner", {makeItem("I", 2, 1)});
    const FeedGroupPtr outer = makeGroup("Outer", {makeItem("O", 3), inner, quiet});
    manager.appendFeeds({outer});
    sidebar();
    auto counter = [&](const FeedPtr& feed) {
        return outline().indexForFeed(feed).data(FeedsOutlineViewDataController::CounterRole).toString();
    };
    // Quiet has no unread articles, so its counter is empty rather than "0".
    EXPECT_EQ(counter(quiet), "");
    EXPECT_EQ(counter(inner), "2");
    // Outer's count is O's 3 plus Inner's 2 plus Quiet's 0, giving 5.
    EXPECT_EQ(counter(outer), "5");
}

TEST_F(SidebarOutline, ARefreshInANestedGroupReloadsTheCollectionsTheItemAndItsGroups) {
    const FeedItemPtr item = makeItem("Item", 1);
    const FeedGroupPtr inner = makeGroup("Inner", {item, makeItem("Sibling")});
    const FeedGroupPtr outer = makeGroup("Outer", {inner});
    manager.appendFeeds({makeItem("Other"), outer});
    sidebar().outlineView()->expandAll();
    QSignalSpy changed(&outline(), &QAbstractItemModel::dataChanged);
    QSignalSpy structure(&outline(), &QAbstractItemModel::layoutChanged);
    const QString before =
        outline().indexForFeed(outer).data(FeedsOutlineViewDataController::CounterRole).toString();

    // The item's articles are replaced by the two articles of a source item, raising its unread
    // count from 1 to 2.
    item->setArticles({makeItem("Source", 2)->articles()});
    center.post(notificationnames::syncDidReceiveNewArticles, item.get());

    const QModelIndex collectionsRow = outline().collectionGroupIndex(CollectionGroupKind::collections);
    // The expected order is the three collection rows first, then the item and its groups from the
    // inside out.
    const std::vector<QModelIndex> expected = {
        outline().index(0, 0, collectionsRow), outline().index(1, 0, collectionsRow),
        outline().index(2, 0, collectionsRow), outline().indexForFeed(item),
        outline().indexForFeed(inner),         outline().indexForFeed(outer)};
    // Each redraw is a single-row range, one signal per row, and no row is redrawn twice.
    ASSERT_EQ(changed.size(), static_cast<qsizetype>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(changed[static_cast<qsizetype>(i)][0].toModelIndex(), expected[i]) << i;
        EXPECT_EQ(changed[static_cast<qsizetype>(i)][1].toModelIndex(), expected[i]) << i;
    }
    // No layout change is sent, which keeps Inner expanded, as the next check shows.
    EXPECT_TRUE(structure.isEmpty());
    EXPECT_TRUE(sidebar().outlineView()->isExpanded(outline().indexForFeed(inner)));
    EXPECT_EQ(before, "1");
    EXPECT_EQ(outline().indexForFeed(outer).data(FeedsOutlineViewDataController::CounterRole).toString(),
              "2");
}

// The collection rows show the counts of the collections' last reload: they are
// redrawn when the library announces that reload, whenever it runs, and not on a
// guess about which turn of the main queue it lands in.
TEST_F(SidebarOutline, CollectionRowsAreRedrawnWhenTheCollectionsAreReloaded) {
    const FeedItemPtr item = makeItem("Item", 1);
    manager.appendFeeds({item});
    // The collections are reloaded before the sidebar is built so that the unread row starts at
    // the item's count of 1.
    collections.updateCollections();
    sidebar();
    const QModelIndex unreadRow =
        outline().index(1, 0, outline().collectionGroupIndex(CollectionGroupKind::collections));
    ASSERT_EQ(unreadRow.data(FeedsOutlineViewDataController::CounterRole).toString(), "1");

    item->setArticles({makeItem("Source", 3)->articles()});
    center.post(notificationnames::syncDidReceiveNewArticles, item.get());
    center.post(notificationnames::syncDidReceiveNewArticles, item.get());
    // Pending events are drained, and the counter is connected only afterwards, so redraws from
    // these posts are not counted.
    testsupport::drainEvents();
    int redraws = 0;
    QObject::connect(&outline(), &QAbstractItemModel::dataChanged, [&](const QModelIndex& from) {
        if (from == unreadRow)
            ++redraws;
    });
    collections.updateCollections();
    // One reload of the collections gives exactly one redraw of the unread row, and the row then
    // shows the reloaded count of 3.
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(unreadRow.data(FeedsOutlineViewDataController::CounterRole).toString(), "3");
}

TEST_F(SidebarOutline, AnUnannouncedAppendLeavesTheRowsBehindUntilTheReload) {
    const FeedItemPtr first = makeItem("First");
    const FeedGroupPtr group = makeGroup("Group", {first});
    manager.appendFeeds({group, makeItem("Top")});
    FeedsOutlineView* view = sidebar().outlineView();
    view->resize(300, 400);
    view->show();
    view->expandAll();

    // Straight into the library's group: nobody announces it.
    group->insertChild(makeItem("Unannounced"), 0);
    group->removeChild(first);
    // The outline still shows First, which has already left the library's group.
    EXPECT_EQ(rowNames(outline().indexForFeed(group)), QStringList({"First"}));
    QPixmap canvas(view->size());
    // Drawing the view while its rows are behind the library is part of what is exercised.
    view->render(&canvas);
    sidebar().setSelectedFeed(first);
    // A feed that is still shown as a row can be selected even though it has left the library.
    EXPECT_EQ(view->selectionModel()->selectedRows().value(0), outline().indexForFeed(first));

    // An announced change in that list cannot be mapped onto rows that are behind.
    manager.insertFeed(makeItem("Announced"), 1, group);
    // After the announced insert, the rows match the library again, including the two unannounced
    // edits.
    expectMirrorsLibrary();
    EXPECT_TRUE(view->isExpanded(outline().indexForFeed(group)));

    group->insertChild(makeItem("Late"), -1);
    // A second unannounced edit is picked up by the reload in viewDidAppear.
    sidebar().viewDidAppear();
    expectMirrorsLibrary();
}

TEST_F(SidebarOutline, AnAddedFeedThatNobodyAnnouncedGetsItsRowFromTheNotification) {
    const FeedGroupPtr group = makeGroup("Group", {makeItem("A")});
    manager.appendFeeds({group});
    sidebar();
    const FeedItemPtr added = makeItem("B");
    group->insertChild(added, 0);
    // The notification carries the added feed, and its row appears without any manager
    // announcement.
    center.post(QStringLiteral("NewFeedWindowControllerDidAddFeed"), added.get());
    expectMirrorsLibrary();
}

TEST_F(SidebarOutline, ReloadKeepsTheOpenGroupsOpen) {
    const FeedGroupPtr open = makeGroup("Open", {makeGroup("OpenInner", {makeItem("X")})});
    const FeedGroupPtr closed = makeGroup("Closed", {makeItem("Y")});
    manager.appendFeeds({open, closed});
    FeedsOutlineView* view = sidebar().outlineView();
    view->expand(outline().indexForFeed(open));
    view->expand(outline().indexForFeed(open->feeds().front()));
    // Open and its inner group are expanded, Closed stays collapsed and the collections group is
    // collapsed before the reload.
    view->collapse(outline().collectionGroupIndex(CollectionGroupKind::collections));

    sidebar().viewDidAppear();

    EXPECT_TRUE(view->isExpanded(outline().indexForFeed(open)));
    EXPECT_TRUE(view->isExpanded(outline().indexForFeed(open->feeds().front())));
    EXPECT_FALSE(view->isExpanded(outline().indexForFeed(closed)));
    // The two group rows always open again.
    EXPECT_TRUE(view->isExpanded(outline().collectionGroupIndex(CollectionGroupKind::collections)));
    EXPECT_TRUE(view->isExpanded(feedsRow()));
}

TEST_F(SidebarOutline, AnIconThatDoesNotDecodeShowsTheGenericImage) {
    const FeedItemPtr item = makeItem("Broken");
    item->setFeedImageData(QByteArray("not an image"));
    manager.appendFeeds({item});
    // The data is not a decodable image, so the decoration falls back to the generic feed image.
    const auto icon = qvariant_cast<QIcon>(outline().indexForFeed(item).data(Qt::DecorationRole));
    ASSERT_TRUE(genericFeedImage().has_value());
    // Matching cache keys show that the generic icon itself is returned, not a new icon drawn from
    // it.
    EXPECT_EQ(icon.cacheKey(), genericFeedImage()->cacheKey());
}

TEST_F(SidebarOutline, SeparatorsAndGroupRowsCannotBeSelected) {
    const auto separator = std::make_shared<FeedSeparator>();
    manager.appendFeeds({separator, makeItem("A")});
    const QModelIndex separatorRow = outline().indexForFeed(separator);
    EXPECT_FALSE(outline().flags(separatorRow) & Qt::ItemIsSelectable);
    // A separator cannot be selected but can still be dragged, and its row is 8 pixels high.
    EXPECT_TRUE(outline().flags(separatorRow) & Qt::ItemIsDragEnabled);
    EXPECT_EQ(separatorRow.data(Qt::SizeHintRole).toSize().height(), 8);
    EXPECT_FALSE(outline().flags(feedsRow()) & Qt::ItemIsSelectable);
    // The invisible root accepts drops, which is how drops between the two group rows are taken.
    EXPECT_TRUE(outline().flags(QModelIndex()) & Qt::ItemIsDropEnabled);
}

TEST_F(SidebarOutline, NotificationsRedrawTheRowsTheyName) {
    const FeedItemPtr item = makeItem("Item", 1);
    const FeedGroupPtr group = makeGroup("Group", {item});
    manager.appendFeeds({group, makeItem("Other")});
    sidebar();
    const QModelIndex collectionsRow = outline().collectionGroupIndex(CollectionGroupKind::collections);
    const std::vector<QModelIndex> collectionRows = {outline().index(0, 0, collectionsRow),
                                                     outline().index(1, 0, collectionsRow),
                                                     outline().index(2, 0, collectionsRow)};
    auto withCollections = [&](std::vector<QModelIndex> rows) {
        rows.insert(rows.begin(), collectionRows.begin(), collectionRows.end());
        return rows;
    };
    // The address of this local matches no feed or article, so it stands for an unknown object in
    // the cases below.
    const int unknown = 0;
    struct Case {
        const char* what;
        QString name;
        const void* object;
        std::vector<QModelIndex> redrawn;
    };
    // Every case but the last redraws the three collection rows first; only a shown subscription
    // or group adds its own rows after them.
    const Case cases[] = {
        {"saved article", notificationnames::articlesDidSaveArticle, item->articles().front().get(),
         collectionRows},
        {"unsaved article of a shown subscription", notificationnames::articlesDidUnsaveArticle,
         item->articles().front().get(),
         withCollections({outline().indexForFeed(item), outline().indexForFeed(group)})},
        {"unsaved article of nothing shown", notificationnames::articlesDidUnsaveArticle, &unknown,
         collectionRows},
        {"new icon", notificationnames::syncDidUpdateFeedItemImage, item.get(),
         withCollections({outline().indexForFeed(item), outline().indexForFeed(group)})},
        {"new articles of something else", notificationnames::syncDidReceiveNewArticles, &unknown,
         collectionRows},
        // A refresh names subscriptions only; an edited group is redrawn all the same.
        {"new articles naming a group", notificationnames::syncDidReceiveNewArticles, group.get(),
         collectionRows},
        {"edited group", QStringLiteral("NewFeedWindowControllerDidUpdateFeed"), group.get(),
         withCollections({outline().indexForFeed(group)})},
        {"edited nothing known", QStringLiteral("NewFeedWindowControllerDidUpdateFeed"), &unknown, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh spy for each case counts only the redraws caused by that case's post.
        QSignalSpy changed(&outline(), &QAbstractItemModel::dataChanged);
        center.post(c.name, c.object);
        std::vector<QModelIndex> redrawn;
        for (const auto& arguments : changed)
            redrawn.push_back(arguments[0].toModelIndex());
        EXPECT_EQ(redrawn, c.redrawn);
    }
}

TEST_F(SidebarOutline, ACollectionSwitchedOffInThePreferencesLeavesTheSidebar) {
    setCollections(true, true, true);
    sidebar();
    // The preferences pane gets stub callbacks; only its defaults, center and manager take part
    // here.
    PreferencesCollectionsViewController pane(
        PreferencesEnvironment{defaults, center, manager, QString(), [] {}, [] {}, [] {},
                               [](bool) { return true; }, [] {}, [] { return QStringList(); }});
    auto* box = qobject_cast<QAbstractButton*>(
        pane.binder().control(preferencekeys::showUnreadCollectionInFeedsBrowser));
    ASSERT_TRUE(box);
    ASSERT_TRUE(box->isChecked());
    // The click alone, with no setCollections call, removes the unread row from the sidebar.
    box->click();
    EXPECT_EQ(collectionRows(), QStringList({today(), saved()}));
    box->click();
    // A second click puts the unread row back between today and saved.
    EXPECT_EQ(collectionRows(), QStringList({today(), unread(), saved()}));
}
