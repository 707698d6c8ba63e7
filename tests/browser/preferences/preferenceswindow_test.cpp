#include <QAction>
#include <QCloseEvent>
#include <QApplication>
#include <QCoreApplication>
#include <QSet>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include "browser/preferences/preferencespane.h"
#include "browser/preferences/preferencestabviewcontroller.h"
#include "browser/preferences/preferenceswindowcontroller.h"
#include "model/preferencekeys.h"
#include "preferencesharness.h"

namespace {

using TabKind = PreferencesTabViewController::TabKind;

QString selectedLabel(const PreferencesWindowController& window) {
    const PreferencesTabViewController& tabs = window.tabViewController();
    return tabs.pane(tabs.selectedIndex())->label();
}

} // namespace

TEST(PreferencesWindow, FreshAccountOpensGeneralAndRemembersItsIdentifierOnDisk) {
    PreferencesHarness harness;
    // Registered as the number 0: read as text it names no pane.
    ASSERT_EQ(harness.defaults().stringForKey(preferencekeys::lastSelectedPrefsPanel), "0");
    PreferencesWindowController window(harness.environment());
    window.showWindow();

    EXPECT_EQ(selectedLabel(window), "General");
    EXPECT_EQ(window.windowTitle(), "General");
    EXPECT_TRUE(window.tabViewController().tabAction(0)->isChecked());
    // Written at once, as text.
    platform::UserDefaults onDisk(harness.defaultsFile());
    EXPECT_EQ(onDisk.stringForKey(preferencekeys::lastSelectedPrefsPanel), "general");
}

TEST(PreferencesWindow, ChosenPaneSurvivesReopeningAndRestart) {
    PreferencesHarness harness;
    {
        PreferencesWindowController window(harness.environment());
        window.showWindow();
        window.tabViewController().tabAction(int(TabKind::menu))->trigger();
        EXPECT_EQ(window.windowTitle(), "Menu");
        window.close();
        window.tabViewController().setSelectedTabKind(std::nullopt);
        window.showWindow();
        EXPECT_EQ(selectedLabel(window), "Menu");
    }
    // A new start: other preferences object on the same file, a new window.
    platform::UserDefaults restarted(harness.defaultsFile());
    PreferencesEnvironment environment = harness.environment();
    PreferencesEnvironment afterRestart{restarted, environment.notificationCenter, environment.feedsManager,
                                        environment.ownDesktopFileId, environment.syncUserInterface};
    PreferencesWindowController window(afterRestart);
    window.showWindow();
    EXPECT_EQ(selectedLabel(window), "Menu");
    EXPECT_TRUE(window.tabViewController().tabAction(int(TabKind::menu))->isChecked());
    EXPECT_FALSE(window.tabViewController().tabAction(int(TabKind::general))->isChecked());
}

TEST(PreferencesWindow, ChosenKindWinsOverTheRememberedPaneAndNamesNoneOutsideTheTabs) {
    PreferencesHarness harness;
    harness.defaults().setValue(preferencekeys::lastSelectedPrefsPanel, "menu");
    PreferencesWindowController window(harness.environment());
    window.tabViewController().setSelectedTabKind(TabKind::notifications);
    window.showWindow();
    EXPECT_EQ(selectedLabel(window), "Notifications");
    EXPECT_EQ(harness.defaults().stringForKey(preferencekeys::lastSelectedPrefsPanel), "notifications");

    EXPECT_EQ(PreferencesTabViewController::tabKind(5), TabKind::notifications);
    EXPECT_EQ(PreferencesTabViewController::tabKind(6), std::nullopt);
    EXPECT_EQ(PreferencesTabViewController::tabKind(-1), std::nullopt);
}

TEST(PreferencesWindow, SwitchingPanesKeepsTheTopEdgeAndTakesEachPanesHeight) {
    PreferencesHarness harness;
    PreferencesWindowController window(harness.environment());
    window.move(200, 150);
    window.showWindow();
    QCoreApplication::processEvents();
    PreferencesTabViewController& tabs = window.tabViewController();
    const QRect general = window.geometry();

    tabs.tabAction(int(TabKind::collections))->trigger();
    QCoreApplication::processEvents();
    const QRect collections = window.geometry();
    EXPECT_EQ(collections.top(), general.top());
    EXPECT_EQ(collections.left(), general.left());
    // The Collections pane is much shorter than General.
    EXPECT_LT(collections.height(), general.height());
    ASSERT_TRUE(tabs.tabViewSize(int(TabKind::collections)));
    EXPECT_EQ(tabs.pane(int(TabKind::collections))->height(),
              tabs.tabViewSize(int(TabKind::collections))->height());

    // Back to General: the size it had when it was last shown.
    tabs.tabAction(int(TabKind::general))->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.geometry(), general);
}

TEST(PreferencesWindow, OnlyTheCloseActionRunsTheSyncPath) {
    PreferencesHarness harness;
    PreferencesWindowController window(harness.environment());
    window.showWindow();
    // The title bar's close button.
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(harness.calls.count("sync"), 0);

    window.showWindow();
    window.closeAction()->trigger();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(harness.calls.count("sync"), 1);
}

TEST(PreferencesWindow, TheKeyboardReachesEveryPaneAndEscCloses) {
    PreferencesHarness harness;
    PreferencesWindowController window(harness.environment());
    window.showWindow();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    PreferencesTabViewController& tabs = window.tabViewController();
    QToolBar* bar = tabs.findChild<QToolBar*>();
    ASSERT_TRUE(bar);

    // Tab walks through the tab buttons, each named for the user and for screen readers.
    QSet<QWidget*> focused;
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Tab);
        focused.insert(QApplication::focusWidget());
    }
    for (int index = 0; index < tabs.count(); ++index) {
        QWidget* button = bar->widgetForAction(tabs.tabAction(index));
        SCOPED_TRACE(tabs.pane(index)->label().toStdString());
        ASSERT_TRUE(button);
        EXPECT_TRUE(focused.contains(button));
        EXPECT_EQ(button->toolTip(), tabs.pane(index)->label());
        EXPECT_EQ(button->accessibleName(), tabs.pane(index)->label());
    }

    // Ctrl+Tab and Ctrl+Shift+Tab step round the ends.
    tabs.selectTab(tabs.count() - 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs.selectedIndex(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tabs.selectedIndex(), tabs.count() - 1);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(harness.calls.count("sync"), 1);
}
