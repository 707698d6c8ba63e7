/*
 * Tests the status menu that the menu extra manager builds, through MenuHarness. The harness holds
 * defaults, sessions, a FeedsManager, a recording responder and status item, and the collection
 * contents, and can build the menu and dump it as indented text. head, general and actionItems
 * give the fixed top of the dump, and feedActions gives the action block of a subscription at a
 * given depth. The tests cover the layout of groups, separators and preferences, builds made a
 * slice per event loop turn, and partial remakes of changed subscriptions that must match a full
 * rebuild. They also cover rebuilds held back while the menu is open, the pause and Update All
 * items, the status item's tooltip and icon, launcher badge signals over D-Bus, and bounds on live
 * objects. Waits poll until isMenuUpdatePending is false instead of sleeping for a set time.
 */
#include <QApplication>
#include <QDBusArgument>
#include <gtest/gtest.h>

#include "app/statusmenu/menuopentracker.h"
#include "model/feedseparator.h"
#include "model/preferencekeys.h"
#include "platform/launcherbadge.h"
#include "statusmenu/menuharness.h"
#include "ui/representedobject.h"
#include "support/dbussignalrecorder.h"

namespace {

// In a dump, each submenu's items are indented two spaces per level, "---" is a separator and a
// flag such as [disabled] follows the title.
const QString general = "General\n"
                        "  About Newsdrop\n"
                        "  Preferences…\n"
                        "  ---\n"
                        "  Quit Newsdrop\n"
                        "---\n";
const QString head = general + "Feeds Browser\n"
                               "---\n"
                               "Add\n"
                               "  Feed\n"
                               "  Group\n"
                               "---\n";
const QString actionItems = "Update All\n"
                            "---\n"
                            "Mark All as Read\n"
                            "Mark All as Unread [disabled]\n"
                            "Open All Unread\n"
                            "---\n";
// For example, feedActions(2) gives four lines indented four spaces: the three feed actions, then
// a separator.
QString feedActions(int depth) {
    const QString indent(depth * 2, ' ');
    return indent + "Mark All as Read\n" + indent + "Mark All as Unread\n" + indent + "Open All Unread\n" +
           indent + "---\n";
}

} // namespace

TEST(StatusMenu, EmptyLibraryOffersOnlyTheBrowserAddAndThePlaceholder) {
    MenuHarness harness;
    // An empty library gets only the fixed head and the disabled placeholder: no pause item, no
    // action section and no collections.
    EXPECT_EQ(harness.rebuild(), head + "No feeds... [disabled]\n");

    // The General submenu (with Quit) is there whatever "hideInDock" says: no Dock
    // offers Quit on Linux.
    for (const bool hideInDock : {false, true}) {
        SCOPED_TRACE(hideInDock);
        harness.defaults->setValue(preferencekeys::hideInDock, hideInDock);
        // With showFeedsBrowser off, the Feeds Browser item and the separator after it leave the
        // head; the rest of the dump stays the same.
        harness.defaults->setValue(preferencekeys::showFeedsBrowser, false);
        EXPECT_EQ(harness.rebuild(), general + "Add\n"
                                               "  Feed\n"
                                               "  Group\n"
                                               "---\n"
                                               "No feeds... [disabled]\n");
    }
}

// Made a slice per turn or at once, the menu is the same.
TEST(StatusMenu, ShowsGroupsInGroupsSeparatorsAndPlaceholders) {
    // One and two items per turn split the build over several turns, while 128 is more than the
    // library holds, so that build finishes in one turn.
    for (const size_t perTurn : {size_t(1), size_t(2), size_t(128)}) {
        SCOPED_TRACE(perTurn);
        MenuHarness harness;
        harness.feedItemsPerTurn = perTurn;
        CountingSessions& s = harness.sessions;
        // Top level: a feed with one unread and one read article, a separator, a group holding an
        // empty feed, a nested group and an empty group, and a feed whose only article is read.
        harness.feedsManager.setFeeds({
            makeFeedItem(s, "R&D 50% %1", {{"First & last"}, {"Read one", true}}),
            std::make_shared<FeedSeparator>(),
            makeGroup("News", {makeFeedItem(s, "Empty feed"),
                               makeGroup("Inner", {makeFeedItem(s, "Deep", {{"X"}}),
                                                   std::make_shared<FeedSeparator>()}),
                               makeGroup("Void", {})}),
            makeFeedItem(s, "All read", {{"Old", true}}),
        });
        // An empty feed gets a disabled No Articles entry, while an empty group gets No Feeds.
        const QString expected = head + "Pause Feed Updates\n---\n" + actionItems +
                                 "---\n"
                                 // "&" shows literally; "%1" in a name is not filled in.
                                 "R&&D 50% %1 (1)\n" +
                                 feedActions(1) +
                                 "  First && last\n"
                                 "  Read one\n"
                                 "---\n"
                                 // The group counts the unread articles of nested groups too.
                                 "News (1)\n" +
                                 feedActions(1) +
                                 "  Empty feed\n"
                                 "    No Articles [disabled]\n"
                                 "  Inner (1)\n" +
                                 feedActions(2) + "    Deep (1)\n" + feedActions(3) +
                                 "      X\n"
                                 "    ---\n"
                                 "  Void\n"
                                 "    No Feeds [disabled]\n"
                                 // Articles but none unread: no count.
                                 "All read\n" +
                                 feedActions(1) + "  Old\n";
        EXPECT_EQ(harness.rebuild(), expected);
    }
}

// A build a slice per turn: what changes between its slices is in the menu when it is
// done, and an open menu gets no items until it closes.
TEST(StatusMenu, ChangesBetweenTheSlicesOfABuildReachTheMenu) {
    MenuHarness harness;
    // One entry per turn, so the first call to buildMenu adds X only and leaves the rest for later
    // turns.
    harness.feedItemsPerTurn = 1;
    CountingSessions& s = harness.sessions;
    const FeedItemPtr x = makeFeedItem(s, "X", {{"x1"}, {"x2"}});
    const FeedItemPtr y = makeFeedItem(s, "Y", {{"y1"}});
    const FeedItemPtr z = makeFeedItem(s, "Z", {{"z1"}, {"z2"}});
    FeedsManager& library = harness.feedsManager;
    library.importFeeds({x, makeGroup("G", {y}), z}, false);
    // make sets up the manager without building; the build here is started by hand with buildMenu.
    harness.make();
    // Both waits are for events to finish, never for a fixed time; the ASSERT inside the lambda
    // ends only the lambda on failure.
    const auto settle = [&] {
        ASSERT_TRUE(testsupport::waitUntil([&] { return !harness.manager->isMenuUpdatePending(); }));
        testsupport::drainEvents();
    };
    QMenu* menu = harness.manager->menu();

    harness.manager->buildMenu();
    const qsizetype firstSlice = menu->actions().size();
    EXPECT_TRUE(harness.topLevelItem("X (2)"));
    EXPECT_FALSE(harness.topLevelItem("Z (2)"));
    EXPECT_TRUE(harness.manager->isMenuUpdatePending());
    // Marks in a subscription already made and in one still to come.
    library.markArticles({x->articles()[0], z->articles()[0]}, ArticleStateFilter::read);
    // The update names the changed subscriptions while the build is still pending.
    harness.manager->requestMenuUpdate(std::vector<FeedItemPtr>{x, z});
    emit menu->aboutToShow();
    testsupport::drainEvents();
    // The open menu gets no new items: its action count stays at the first slice.
    EXPECT_EQ(menu->actions().size(), firstSlice);
    emit menu->aboutToHide();
    settle();
    // The changes joined the running build instead of starting another, so only one build is
    // counted.
    EXPECT_EQ(harness.manager->builds, 1);
    EXPECT_TRUE(harness.topLevelItem("X (1)"));
    EXPECT_TRUE(harness.topLevelItem("Z (1)"));
    const QString built = dumpMenu(*menu);
    // The dump after the sliced build, with its changes merged, must match a fresh full rebuild.
    EXPECT_EQ(built, harness.rebuild());

    // A subscription that leaves meanwhile: the build starts over without it.
    harness.manager->buildMenu();
    // Z leaves the library while the new build is under way, and the request after that makes the
    // build start over from the current library.
    library.removeFeed(z, nullptr);
    harness.manager->requestMenuUpdate();
    settle();
    EXPECT_FALSE(harness.topLevelItem("Z (1)"));
    EXPECT_TRUE(harness.topLevelItem("G (1)"));
    // The remaining unread articles are x2 in X and y1 in G, so the tooltip shows 2.
    EXPECT_EQ(harness.statusItem->toolTip, "Newsdrop: 2 unread");
}

TEST(StatusMenu, AFeedSubmenuEnablesItsActionsRightTheFirstTimeItOpens) {
    MenuHarness harness;
    // The validator enables Mark All as Unread only when the feed has read articles, and Mark All
    // as Read only when it has unread ones.
    harness.responder.validate = [&](MenuAction action, const QAction& item) {
        const FeedPtr feed = representedFeed(&item);
        switch (action) {
        case MenuAction::markArticlesAsUnread:
            return !harness.feedsManager.articles(ArticleStateFilter::read, feed).empty();
        case MenuAction::markArticlesAsRead:
            return !harness.feedsManager.articles(ArticleStateFilter::unread, feed).empty();
        default:
            return true;
        }
    };
    harness.feedsManager.setFeeds({makeFeedItem(harness.sessions, "Feed", {{"A"}, {"B"}})});
    harness.make();
    harness.manager->requestMenuUpdate();
    testsupport::waitUntil([&] { return !harness.manager->isMenuUpdatePending(); });
    QMenu* submenu = harness.topLevelItem("Feed (2)")->menu();
    ASSERT_NE(submenu, nullptr);

    // Nothing is read: Mark All as Unread has nothing to do, at every opening.
    for (const int opening : {1, 2}) {
        SCOPED_TRACE(opening);
        emit submenu->aboutToShow();
        QStringList enabled;
        for (const QAction* item : submenu->actions()) {
            if (item->isEnabled() && !item->isSeparator())
                enabled << item->text();
        }
        // Nothing has been read, so Mark All as Unread is missing; the separator is skipped by the
        // loop.
        EXPECT_EQ(enabled, QStringList({"Mark All as Read", "Open All Unread", "A", "B"}));
        emit submenu->aboutToHide();
    }
}

TEST(StatusMenu, ActionSectionAndCollectionsFollowTheirPreferences) {
    MenuHarness harness;
    CountingSessions& s = harness.sessions;
    FeedItemPtr feed = makeFeedItem(s, "Feed", {{"A"}, {"B", true}});
    harness.feedsManager.setFeeds({feed});
    // A has no read flag and B does, so the feed's title shows a count of 1.
    const QString feedPart = "Feed (1)\n" + feedActions(1) + "  A\n  B\n";

    // Only Update All: its own separator and the section's make two in a row;
    // with no collection shown another separator follows.
    for (const QString& key : {preferencekeys::showMarkAllRead, preferencekeys::showMarkAllUnread,
                               preferencekeys::showOpenAllUnread})
        harness.defaults->setValue(key, false);
    // Example: the section holds "Update All" and its separator, then the section's own separator,
    // then one more because no collection is shown, which makes three in a row.
    EXPECT_EQ(harness.rebuild(), head + "Pause Feed Updates\n---\nUpdate All\n---\n---\n---\n" + feedPart);

    // No action items: the pause item is followed by two separators.
    harness.defaults->setValue(preferencekeys::showUpdateAll, false);
    // With no action items left, only the separator after the pause item and the one where the
    // collections would be remain.
    EXPECT_EQ(harness.rebuild(), head + "Pause Feed Updates\n---\n---\n" + feedPart);

    // Collections: left out while their last reload was empty, even when a reload
    // now would fill them; once shown, titled with the count after the reload.
    harness.unread = feed->articlesWithState(ArticleStateFilter::unread);
    // Today's last reload gave nothing, because today is unset, so Today stays out although a
    // reload now would return both articles; Saved is not switched on yet.
    harness.todayAfterReload = feed->articles();
    harness.saved = {feed->articles().back()};
    harness.defaults->setValue(preferencekeys::showTodayCollectionInMenu, true);
    harness.defaults->setValue(preferencekeys::showUnreadCollectionInMenu, true);
    EXPECT_EQ(harness.rebuild(), head + "Pause Feed Updates\n---\n" +
                                     "Unread Articles (1)\n"
                                     "  A\n"
                                     "---\n" +
                                     feedPart);

    // With today no longer empty, Today shows, titled with the two articles from the reload; Saved
    // now shows too, holding B.
    harness.today = {feed->articles().front()};
    harness.defaults->setValue(preferencekeys::showSavedArticlesCollectionInMenu, true);
    EXPECT_EQ(harness.rebuild(), head + "Pause Feed Updates\n---\n" +
                                     "Today (2)\n  A\n  B\n"
                                     "Unread Articles (1)\n  A\n"
                                     "Saved Articles (1)\n  B\n"
                                     "---\n" +
                                     feedPart);

    // Reloaded to nothing, the collection still shows with the count 0.
    harness.todayAfterReload.clear();
    EXPECT_TRUE(harness.rebuild().contains("Today (0)\n"));
}

TEST(StatusMenu, RequestsWhileOpenGiveOneRebuildAfterClose) {
    MenuHarness harness;
    harness.make();
    harness.rebuild();
    // The count of builds so far, so each step below can check how many builds it added.
    const int buildsBefore = harness.manager->builds;
    // A rebuild after a long one waits as long as that took: wait for it, never for a time.
    const auto settle = [&] {
        ASSERT_TRUE(testsupport::waitUntil([&] { return !harness.manager->isMenuUpdatePending(); }));
        testsupport::drainEvents();
    };

    QMenu* menu = harness.manager->menu();
    emit menu->aboutToShow();
    // Three requests while the menu is open: none builds, but one request is remembered.
    for (int i = 0; i < 3; ++i)
        harness.manager->requestMenuUpdate();
    testsupport::drainEvents();
    EXPECT_EQ(harness.manager->builds, buildsBefore);
    EXPECT_TRUE(harness.manager->isMenuUpdateRequested());

    // Closing turns the three remembered requests into exactly one build.
    emit menu->aboutToHide();
    settle();
    EXPECT_EQ(harness.manager->builds, buildsBefore + 1);
    EXPECT_FALSE(harness.manager->isMenuUpdateRequested());

    // A request queued just before the menu opened waits for the close as well.
    harness.manager->requestMenuUpdate();
    emit menu->aboutToShow();
    testsupport::drainEvents();
    EXPECT_EQ(harness.manager->builds, buildsBefore + 1);
    emit menu->aboutToHide();
    settle();
    EXPECT_EQ(harness.manager->builds, buildsBefore + 2);

    // Requests while a rebuild waits join it; it reads the library when it runs.
    harness.feedsManager.setFeeds({makeFeedItem(harness.sessions, "Early", {{"A"}})});
    harness.manager->requestMenuUpdate();
    EXPECT_TRUE(harness.manager->isMenuUpdatePending());
    harness.feedsManager.appendFeeds({makeFeedItem(harness.sessions, "Late", {{"B"}})});
    harness.manager->requestMenuUpdate();
    settle();
    // The second request joined the waiting build: one build in total, which reads the library
    // only when it runs and so includes Late.
    EXPECT_EQ(harness.manager->builds, buildsBefore + 3);
    EXPECT_FALSE(harness.manager->isMenuUpdatePending());
    EXPECT_TRUE(harness.topLevelItem("Late (1)"));
    // Early's A and Late's B are both unread, so the tooltip shows 2.
    EXPECT_EQ(harness.statusItem->toolTip, "Newsdrop: 2 unread");
}

TEST(StatusMenu, PauseAndUpdateAll) {
    MenuHarness harness;
    harness.feedsManager.setFeeds({makeFeedItem(harness.sessions, "Feed", {{"A"}})});
    harness.rebuild();
    // The front entry was made by makeFeedItem, so the cast gives access to its session timer.
    auto* feed = static_cast<FeedItem*>(harness.feedsManager.feeds().front().get());

    QAction* pause = harness.topLevelItem("Pause Feed Updates");
    ASSERT_TRUE(pause);
    const int iconChanges = harness.statusItem->iconChanges;
    // Pausing stops updates, removes the feed's timer, and renames the item in place, all without
    // a rebuild.
    pause->trigger();
    EXPECT_FALSE(harness.feedsManager.allowUpdates());
    EXPECT_EQ(pause->text(), "Resume Feed Updates");
    EXPECT_EQ(feed->vellumSessionTimer(), nullptr);
    EXPECT_EQ(harness.statusItem->iconChanges, iconChanges + 1); // paused look at once
    EXPECT_EQ(harness.manager->builds, 1);                       // no rebuild

    // A rebuild while paused keeps the resume title.
    harness.rebuild();
    QAction* resume = harness.topLevelItem("Resume Feed Updates");
    ASSERT_TRUE(resume);
    // Resuming restores the timer and fetches once straight away, as the fetch count of 1 shows.
    resume->trigger();
    EXPECT_TRUE(harness.feedsManager.allowUpdates());
    EXPECT_NE(feed->vellumSessionTimer(), nullptr);
    EXPECT_EQ(harness.sessions.fetches(), 1);

    // Update All while paused resumes, fetches every feed and saves.
    harness.topLevelItem("Resume Feed Updates");
    // Updates are paused through the manager directly, not through the menu item.
    harness.feedsManager.setAllowUpdates(false);
    QAction* updateAll = harness.topLevelItem("Update All");
    ASSERT_TRUE(updateAll);
    // Update All turns updates back on, fetches every feed (a second fetch here), and saves once.
    updateAll->trigger();
    EXPECT_TRUE(harness.feedsManager.allowUpdates());
    EXPECT_EQ(harness.sessions.fetches(), 2);
    EXPECT_EQ(harness.saves, 1);
}

TEST(StatusMenu, StatusItemCarriesTheUnreadCountInIconAndTooltip) {
    MenuHarness harness;
    harness.feedsManager.setFeeds({makeFeedItem(harness.sessions, "Feed", {{"A"}, {"B"}, {"C", true}})});
    harness.make();
    EXPECT_FALSE(harness.statusItem->isShown); // not before it has its icon
    harness.rebuild();
    EXPECT_TRUE(harness.statusItem->isShown);
    // Two of the three articles are unread, since C is read, so the tooltip shows 2.
    EXPECT_EQ(harness.statusItem->toolTip, "Newsdrop: 2 unread");
    EXPECT_FALSE(harness.statusItem->icon.isNull());
    // The status item shows the manager's own menu.
    EXPECT_TRUE(harness.statusItem->menu == harness.manager->menu());

    // With the unread count switched off in the menu, the tooltip drops its count.
    harness.defaults->setValue(preferencekeys::showUnreadArticlesInMenu, false);
    harness.rebuild();
    EXPECT_EQ(harness.statusItem->toolTip, "Newsdrop");
}

TEST(StatusMenu, BadgeFollowsEveryRequestAlsoWhileOpen) {
    // Listens on the session bus for the Update signals of the launcher badge interface.
    testsupport::DBusSignalRecorder recorder(platform::LauncherBadge::interfaceName, "Update");
    ASSERT_TRUE(recorder.isListening());
    platform::LauncherBadge badge("org.example.MenuTest");
    MenuHarness harness;
    harness.feedsManager.setFeeds({makeFeedItem(harness.sessions, "Feed", {{"A"}, {"B"}})});
    harness.make(&badge);

    // The menu stays open throughout, yet every request still reaches the badge.
    emit harness.manager->menu()->aboutToShow();
    harness.manager->requestMenuUpdate();
    // Switching the badge off sends a second signal that keeps the count but hides it.
    harness.defaults->setValue(preferencekeys::showBadgeInDock, false);
    harness.manager->requestMenuUpdate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.messages().size() == 2; }));
    const auto properties = [&](size_t i) {
        // The signal's second argument is a property map holding count and count-visible.
        return qdbus_cast<QVariantMap>(recorder.messages()[i].arguments().at(1));
    };
    EXPECT_EQ(properties(0).value("count").toLongLong(), 2);
    EXPECT_TRUE(properties(0).value("count-visible").toBool());
    EXPECT_FALSE(properties(1).value("count-visible").toBool());

    // Only a change is sent: a request with the same count stays quiet.
    harness.manager->requestMenuUpdate();
    harness.defaults->setValue(preferencekeys::showBadgeInDock, true);
    harness.manager->requestMenuUpdate();
    harness.manager->requestMenuUpdate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.messages().size() >= 3; }));
    // Drained so that any extra signal would have arrived before the exact count of three is
    // checked.
    testsupport::drainEvents();
    EXPECT_EQ(recorder.messages().size(), 3u);
    EXPECT_EQ(properties(2).value("count").toLongLong(), 2);
    // Closed so that no menu stays open after the test.
    emit harness.manager->menu()->aboutToHide();
}

TEST(StatusMenu, ABurstOfRequestsCountsTheBadgeOnceMoreAtTheEndOfTheTurn) {
    testsupport::DBusSignalRecorder recorder(platform::LauncherBadge::interfaceName, "Update");
    ASSERT_TRUE(recorder.isListening());
    platform::LauncherBadge badge("org.example.MenuBurstTest");
    MenuHarness harness;
    harness.feedsManager.setFeeds({makeFeedItem(harness.sessions, "Feed", {{"A"}, {"B"}})});
    harness.make(&badge);

    // A lone request updates the badge before it returns.
    harness.manager->requestMenuUpdate();
    // A request made when no other is waiting in this turn counts the badge at once.
    EXPECT_EQ(harness.manager->badgeUpdates, 1);
    // Mark All Read syncs once per top-level entry: counting every article at each
    // request made it quadratic in the library.
    harness.feedsManager.setArticlesState(ArticleStateFilter::read, nullptr);
    for (int i = 0; i < 500; ++i)
        harness.manager->requestMenuUpdate();
    // Everything is now read, yet the 500 requests in the same turn do not count again; the count
    // stays at the first update.
    EXPECT_EQ(harness.manager->badgeUpdates, 1);

    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.messages().size() == 2; }));
    testsupport::drainEvents();
    // At the end of the turn the badge is counted once more, and the signal carries the new count
    // of 0.
    EXPECT_EQ(harness.manager->badgeUpdates, 2);
    EXPECT_EQ(
        qdbus_cast<QVariantMap>(recorder.messages().back().arguments().at(1)).value("count").toLongLong(), 0);
    // In a new turn, a lone request again counts the badge before returning, which makes three
    // updates.
    harness.manager->requestMenuUpdate();
    EXPECT_EQ(harness.manager->badgeUpdates, 3);
}

TEST(StatusMenu, RebuildsKeepTheNumberOfLiveObjectsBounded) {
    MenuHarness harness;
    CountingSessions& s = harness.sessions;
    std::vector<ArticleRow> articles;
    for (int i = 0; i < 20; ++i)
        articles.push_back({QString("Article %1").arg(i), i % 2 == 0});
    FeedItemPtr feed = makeFeedItem(s, "Feed", articles);
    harness.feedsManager.setFeeds(
        {feed, makeGroup("Group", {makeFeedItem(s, "Inner", articles)}), std::make_shared<FeedSeparator>()});
    harness.unread = feed->articles();
    harness.defaults->setValue(preferencekeys::showUnreadCollectionInMenu, true);
    harness.defaults->setValue(preferencekeys::allowFeedArticlePreview, true);
    harness.defaults->setValue(preferencekeys::hideInDock, true);

    harness.rebuild();
    // Every submenu is opened so that the article items and preview submenus, which are made on
    // opening, exist before anything is counted.
    openEveryMenu(*harness.manager->menu());
    const qsizetype widgets = QApplication::allWidgets().size();
    const qsizetype actions = harness.manager->menu()->findChildren<QAction*>().size();
    ASSERT_GT(widgets, 40); // the preview submenus exist
    // 200 rounds of rebuilding and opening must end with the same counts of widgets and actions,
    // so each rebuild frees what the one before it made.
    for (int i = 0; i < 200; ++i) {
        harness.rebuild();
        openEveryMenu(*harness.manager->menu());
    }
    EXPECT_EQ(QApplication::allWidgets().size(), widgets);
    EXPECT_EQ(harness.manager->menu()->findChildren<QAction*>().size(), actions);
}

TEST(StatusMenu, CachedItemsAndRepresentedObjectsNeverDangle) {
    MenuHarness harness;
    FeedItemPtr feed = makeFeedItem(harness.sessions, "Feed", {{"A"}});
    harness.feedsManager.setFeeds({feed});
    harness.rebuild();
    // A guarded pointer to the cached Mark All as Read item, which becomes null once that action
    // is deleted.
    QPointer<QAction> markAllRead = harness.manager->cachedMenuItem(MenuType::Kind::markAllRead);
    ASSERT_TRUE(markAllRead);

    // The feed leaves the library and the mark items are switched off: the old items
    // are gone, the cache holds no freed item, and the status item update skips it.
    harness.feedsManager.setFeeds({});
    harness.defaults->setValue(preferencekeys::showMarkAllRead, false);
    harness.rebuild();
    EXPECT_FALSE(markAllRead);
    // The cache no longer returns the deleted item.
    EXPECT_EQ(harness.manager->cachedMenuItem(MenuType::Kind::markAllRead), nullptr);
    // The status item update runs after the cached item is gone and must not reach it.
    harness.manager->updateStatusItem();
}

TEST(StatusMenu, ArticleItemsAreMadeWhenTheirMenuFirstOpens) {
    MenuHarness harness;
    CountingSessions& s = harness.sessions;
    FeedItemPtr feed = makeFeedItem(s, "Feed", {{"A"}, {"B", true}});
    harness.feedsManager.setFeeds({feed, makeGroup("Group", {makeFeedItem(s, "Inner", {{"C"}})})});
    harness.unread = feed->articlesWithState(ArticleStateFilter::unread);
    harness.defaults->setValue(preferencekeys::showUnreadCollectionInMenu, true);
    harness.defaults->setValue(preferencekeys::allowFeedArticlePreview, true);
    harness.make();
    harness.manager->requestMenuUpdate();
    // Only draining here, so the checks below see the state right after the update has run.
    testsupport::drainEvents();

    QAction* feedItem = harness.topLevelItem("Feed (1)");
    QAction* unreadItem = harness.topLevelItem("Unread Articles (1)");
    QAction* groupItem = harness.topLevelItem("Group (1)");
    ASSERT_TRUE(feedItem && unreadItem && groupItem);
    // Titles, counts and enabled state are there at once; the items are not.
    EXPECT_TRUE(feedItem->isEnabled());
    EXPECT_TRUE(feedItem->menu()->actions().isEmpty());
    EXPECT_TRUE(unreadItem->menu()->actions().isEmpty());

    emit feedItem->menu()->aboutToShow();
    const QList<QAction*> items = feedItem->menu()->actions();
    // Six items: the three feed actions, a separator, then A and B, which puts A at index 4.
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items[4]->text(), "A");
    EXPECT_TRUE(items[4]->menu()); // the preview is made in the same opening
    emit feedItem->menu()->aboutToHide();

    emit unreadItem->menu()->aboutToShow();
    // The unread collection holds only A, because B is read.
    ASSERT_EQ(unreadItem->menu()->actions().size(), 1);
    EXPECT_EQ(unreadItem->menu()->actions()[0]->text(), "A");
    EXPECT_EQ(unreadItem->text(), "Unread Articles (1)");

    // A second opening adds nothing; the group's feeds wait for their own opening.
    emit feedItem->menu()->aboutToShow();
    EXPECT_EQ(feedItem->menu()->actions().size(), 6);
    // The group's last action is Inner's item, whose submenu stays empty until Inner itself is
    // opened.
    QMenu* inner = groupItem->menu()->actions().constLast()->menu();
    ASSERT_TRUE(inner);
    EXPECT_TRUE(inner->actions().isEmpty());
}

TEST(StatusMenu, AChangeOfSomeSubscriptionsRemakesOnlyTheirItemsAsARebuildWould) {
    MenuHarness harness;
    CountingSessions& s = harness.sessions;
    const FeedItemPtr x = makeFeedItem(s, "X", {{"x1"}, {"x2", true}});
    const FeedItemPtr y = makeFeedItem(s, "Y", {{"y1"}});
    const FeedItemPtr z = makeFeedItem(s, "Z", {{"z1"}, {"z2"}});
    const FeedItemPtr w = makeFeedItem(s, "W");
    FeedsManager& library = harness.feedsManager;
    // W starts with no articles; Z sits two groups deep, in H inside G.
    library.importFeeds({x, makeGroup("G", {y, makeGroup("H", {z})}), w}, false);
    harness.defaults->setValue(preferencekeys::showUnreadCollectionInMenu, true);
    harness.unread = library.articles(ArticleStateFilter::unread);
    harness.rebuild();

    using Items = std::vector<FeedItemPtr>;
    struct Row {
        const char* what;
        std::function<Items()> change;
    } rows[] = {
        {"a mark deep in groups",
         [&] {
             // Marking z1 changes the counts of Z, H and G, although only Z is named as changed.
             library.markArticles({z->articles()[0]}, ArticleStateFilter::read);
             return Items{z};
         }},
        {"a refresh bringing the first articles",
         [&] {
             auto entry = std::make_shared<VellumEntry>();
             entry->setTitle("w1");
             w->vellumSession().feed()->setEntries({entry});
             // The session's feed gets one entry, and handling the finished parse gives W its
             // first article.
             w->handleFinishedParsing();
             return Items{w};
         }},
        {"marks in two subscriptions",
         [&] {
             library.markArticles({x->articles()[1], y->articles()[0]}, ArticleStateFilter::unread);
             // x2 becomes unread, while y1 is marked unread and then read, so it ends up read.
             library.markArticles({y->articles()[0]}, ArticleStateFilter::read);
             return Items{x, y};
         }},
        {"a rename",
         [&] {
             y->setName("Y renamed");
             // A rename changes no article; noteFeedEdited tells the library about the edit before
             // the update is asked for.
             library.noteFeedEdited(y);
             return Items{y};
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const int builds = harness.manager->builds;
        const Items changed = row.change();
        harness.unread = library.articles(ArticleStateFilter::unread);
        // Only the changed subscriptions are named, so the manager remakes their items instead of
        // rebuilding the whole menu.
        harness.manager->requestMenuUpdate(changed);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !harness.manager->isMenuUpdatePending(); }));
        const QString updated = dumpMenu(*harness.manager->menu());
        // No full build happened; harness.rebuild below adds one, but the next row reads the count
        // afresh.
        EXPECT_EQ(harness.manager->builds, builds);
        EXPECT_EQ(harness.statusItem->toolTip,
                  QStringLiteral("Newsdrop: %1 unread").arg(library.unreadCount()));
        // The partly remade menu must match what a full rebuild produces now.
        EXPECT_EQ(updated, harness.rebuild());
    }

    // While a rebuild waits, a change of one subscription joins it.
    harness.manager->requestMenuUpdate();
    // A full rebuild is already waiting, so this partial request joins it, and exactly one build
    // follows.
    harness.manager->requestMenuUpdate(Items{x});
    const int builds = harness.manager->builds;
    ASSERT_TRUE(testsupport::waitUntil([&] { return !harness.manager->isMenuUpdatePending(); }));
    EXPECT_EQ(harness.manager->builds, builds + 1);
}

// Item updates follow one another without a rebuild between (marks in a feed, then in
// another): each puts the collections back where the last one took them from, and the
// subscriptions' items stay, however few top-level entries there are.
TEST(StatusMenu, ItemUpdatesInARowMatchARebuild) {
    MenuHarness harness;
    const FeedItemPtr x = makeFeedItem(harness.sessions, "X", {{"x1"}, {"x2"}, {"x3"}});
    FeedsManager& library = harness.feedsManager;
    // G is the only top-level entry and holds X.
    library.importFeeds({makeGroup("G", {x})}, false);
    harness.defaults->setValue(preferencekeys::showTodayCollectionInMenu, true);
    harness.defaults->setValue(preferencekeys::showUnreadCollectionInMenu, true);
    harness.today = x->articles();
    harness.unread = library.articles(ArticleStateFilter::unread);
    harness.rebuild();
    const int builds = harness.manager->builds;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // One more article of x is marked read each time, and the unread collection is recomputed
        // before the request.
        library.markArticles({x->articles()[size_t(i)]}, ArticleStateFilter::read);
        harness.unread = library.articles(ArticleStateFilter::unread);
        harness.manager->requestMenuUpdate(std::vector<FeedItemPtr>{x});
        ASSERT_TRUE(testsupport::waitUntil([&] { return !harness.manager->isMenuUpdatePending(); }));
    }
    EXPECT_EQ(harness.manager->builds, builds);
    const QString updated = dumpMenu(*harness.manager->menu());
    EXPECT_EQ(updated, harness.rebuild());
}

// A change of more subscriptions than a turn makes (a start hands thousands over within
// a second) is remade a slice per turn, without a rebuild, and comes out as one would.
TEST(StatusMenu, AChangeOfManySubscriptionsIsRemadeASlicePerTurn) {
    MenuHarness harness;
    // One item per turn, so a change to three subscriptions has to be remade over several turns.
    harness.feedItemsPerTurn = 1;
    CountingSessions& s = harness.sessions;
    const FeedItemPtr x = makeFeedItem(s, "X", {{"x1"}, {"x2"}});
    const FeedItemPtr y = makeFeedItem(s, "Y", {{"y1"}});
    const FeedItemPtr z = makeFeedItem(s, "Z", {{"z1"}});
    FeedsManager& library = harness.feedsManager;
    library.importFeeds({x, makeGroup("G", {y}), z}, false);
    harness.rebuild();
    const int builds = harness.manager->builds;
    library.markArticles({x->articles()[0], y->articles()[0], z->articles()[0]}, ArticleStateFilter::read);
    harness.manager->requestMenuUpdate(std::vector<FeedItemPtr>{x, y, z});
    ASSERT_TRUE(testsupport::waitUntil([&] { return !harness.manager->isMenuUpdatePending(); }));
    // X keeps one unread article; G and Z have none left, so their titles carry no count.
    EXPECT_TRUE(harness.topLevelItem("X (1)"));
    EXPECT_TRUE(harness.topLevelItem("G"));
    EXPECT_TRUE(harness.topLevelItem("Z"));
    EXPECT_EQ(harness.manager->builds, builds);
    EXPECT_EQ(dumpMenu(*harness.manager->menu()), harness.rebuild());
}
