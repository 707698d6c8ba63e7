/*
 * Tests for MenuOpenTracker. The first checks that opened and closed fire once per real transition
 * even when a host repeats the signals. The other two check the watchdog passed as the second
 * constructor argument: it closes a menu that was never shown as a widget, and leaves a menu Qt
 * actually draws open.
 */
#include <QMenu>
#include <gtest/gtest.h>

#include "app/statusmenu/menuopentracker.h"
#include "support/eventloop.h"

using namespace std::chrono_literals;

TEST(MenuOpenTracker, FollowsShowAndHideOnce) {
    QMenu menu;
    MenuOpenTracker tracker(&menu);
    int opened = 0;
    int closed = 0;
    QObject::connect(&tracker, &MenuOpenTracker::opened, [&] { ++opened; });
    QObject::connect(&tracker, &MenuOpenTracker::closed, [&] { ++closed; });

    emit menu.aboutToShow();
    emit menu.aboutToShow(); // hosts may repeat it
    EXPECT_TRUE(tracker.isOpen());
    emit menu.aboutToHide();
    emit menu.aboutToHide();
    EXPECT_FALSE(tracker.isOpen());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 1);
}

TEST(MenuOpenTracker, WatchdogClosesAMenuWhoseHostNeverReportsTheClose) {
    QMenu menu; // never shown as a widget: the exported-menu case
    MenuOpenTracker tracker(&menu, 20ms);
    int closed = 0;
    QObject::connect(&tracker, &MenuOpenTracker::closed, [&] { ++closed; });

    emit menu.aboutToShow();
    ASSERT_TRUE(tracker.isOpen());
    EXPECT_TRUE(testsupport::waitUntil([&] { return closed == 1; }));
    EXPECT_FALSE(tracker.isOpen());
}

TEST(MenuOpenTracker, WatchdogLeavesAMenuQtDrawsOpen) {
    QMenu menu;
    menu.addAction("Item");
    MenuOpenTracker tracker(&menu, 20ms);
    menu.popup(QPoint(0, 0)); // sends aboutToShow
    ASSERT_TRUE(tracker.isOpen());
    // The predicate never holds, so this only runs the event loop past the 20ms watchdog.
    testsupport::waitUntil([] { return false; }, 100);
    EXPECT_TRUE(tracker.isOpen());
    // Hiding emits aboutToHide at once, so the state changes without waiting.
    menu.hide();
    EXPECT_FALSE(tracker.isOpen());
}
