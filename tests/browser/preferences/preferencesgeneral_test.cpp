/*
 * Tests the general preferences pane against a harness and a temporary XDG directory. The harness
 * records calls such as launch-on-login, badge updates and removing files. The XDG fixture holds
 * the mimeapps.list that decides which desktop file opens feed links. The reader box writes this
 * program's id as the feed handler, remembers the previous reader and gives it back when turned
 * off. These tests also cover the failure cases, launch-on-login failing, the dock badge, the
 * restart question for hiding in the dock, the article-opening choice and the two reset buttons.
 */
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "browser/preferences/preferencesgeneralcontroller.h"
#include "model/feeditem.h"
#include "model/inertfeedsession.h"
#include "model/preferencekeys.h"
#include "platform/mimeappsregistry.h"
#include "preferencesharness.h"
#include "support/alerttestsupport.h"
#include "support/eventloop.h"
#include "support/xdgfixture.h"

namespace {

// Builds a minimal mimeapps.list in which the given desktop id is the handler for feed links.
QByteArray feedDefault(const QString& id) {
    return "[Default Applications]\nx-scheme-handler/feed=" + id.toUtf8() + "\n";
}

// Reads the feed handler through the same registry the program uses. Returns an empty string when
// no handler is set.
QString feedHandler() {
    const auto handler = platform::MimeAppsRegistry().defaultHandler("feed");
    return handler ? handler->desktopFileId : QString();
}

} // namespace

TEST(GeneralPane, ReaderBoxTakesFeedLinksAndGivesThemBackToThePreviousReader) {
    PreferencesHarness harness;
    // The fixture is given the program's own desktop id and supplies the file locations that the
    // registry and the pane then use.
    testsupport::XdgFixture xdg(harness.ownDesktopFileId);
    xdg.write("config/mimeapps.list", feedDefault("other-reader.desktop"));
    platform::UserDefaults& defaults = harness.defaults();
    PreferencesGeneralController pane(harness.environment());
    pane.viewWillAppear();
    ASSERT_FALSE(pane.setDefaultFeedReaderButton()->isChecked());

    pane.setDefaultFeedReaderButton()->click();
    EXPECT_EQ(feedHandler(), harness.ownDesktopFileId);
    // The gio view may have no answer at all. Only an answer that names a different handler fails.
    EXPECT_EQ(xdg.gioDefault("x-scheme-handler/feed").value_or(harness.ownDesktopFileId),
              harness.ownDesktopFileId);
    EXPECT_EQ(defaults.stringForKey(preferencekeys::previousDefaultRSSReader), "other-reader.desktop");
    EXPECT_TRUE(defaults.boolForKey(preferencekeys::isDefaultReader));

    // Turning it on again while this program already handles the links keeps the
    // reader to give them back to.
    pane.setDefaultFeedReaderButton()->click();
    // The first click turns the box off and the second turns it back on. The remembered reader
    // must come through both clicks unchanged.
    pane.setDefaultFeedReaderButton()->click();
    EXPECT_EQ(defaults.stringForKey(preferencekeys::previousDefaultRSSReader), "other-reader.desktop");

    // A final click turns the box off, and the links go back to the remembered reader.
    pane.setDefaultFeedReaderButton()->click();
    EXPECT_FALSE(pane.setDefaultFeedReaderButton()->isChecked());
    EXPECT_EQ(feedHandler(), "other-reader.desktop");
    EXPECT_FALSE(defaults.boolForKey(preferencekeys::isDefaultReader));
    EXPECT_EQ(defaults.stringForKey(preferencekeys::previousDefaultRSSReader), "other-reader.desktop");
}

TEST(GeneralPane, ReaderBoxOffGivesFeedLinksBackOrTakesThisProgramOut) {
    const struct Row {
        const char* name;
        const char* key; // where the previous reader is stored; null: nowhere
        QString previous;
        QString handlerAfter; // empty: no handler left
    } rows[] = {
        {"nothing stored", nullptr, "", ""},
        {"the pane's own key", "previousDefaultRSSReader", "other-reader.desktop", "other-reader.desktop"},
        // Where the first-run question of earlier versions kept it.
        {"the first-run question's key", "previousFeedReader", "other-reader.desktop",
         "other-reader.desktop"},
        // Stored text is outside input: only a desktop-file id may reach the list.
        {"a path", "previousDefaultRSSReader", "../../../bin/evil.desktop", ""},
        {"shell text", "previousDefaultRSSReader", "x.desktop; rm -rf ~", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PreferencesHarness harness;
        testsupport::XdgFixture xdg(harness.ownDesktopFileId);
        // Another line of the list and another type's default stay as they are.
        xdg.write("config/mimeapps.list", "[Default Applications]\ntext/html=other-reader.desktop;\n"
                                          "x-scheme-handler/feed=" +
                                              harness.ownDesktopFileId.toUtf8() + ";\n");
        // A null key leaves no previous reader stored anywhere.
        if (row.key)
            harness.defaults().setValue(row.key, row.previous);
        harness.defaults().setValue(preferencekeys::isDefaultReader, true);
        PreferencesGeneralController pane(harness.environment());
        pane.viewWillAppear();
        ASSERT_TRUE(pane.setDefaultFeedReaderButton()->isChecked());

        pane.setDefaultFeedReaderButton()->click();
        EXPECT_FALSE(harness.defaults().boolForKey(preferencekeys::isDefaultReader));
        // An empty handlerAfter means the feed line must be gone rather than pointing at a stored
        // value that is not a plain desktop id.
        EXPECT_EQ(feedHandler(), row.handlerAfter);
        EXPECT_EQ(xdg.gioDefault("x-scheme-handler/feed").value_or(row.handlerAfter), row.handlerAfter);
        const QByteArray list = xdg.read("config/mimeapps.list");
        EXPECT_TRUE(list.contains("text/html=other-reader.desktop;\n")) << list.toStdString();
        // Whatever text was stored must not be copied into the list.
        EXPECT_FALSE(list.contains("evil") || list.contains("rm -rf")) << list.toStdString();
        // Showing the pane again re-reads the desktop state, and the box must stay off.
        pane.viewWillAppear();
        EXPECT_EQ(pane.setDefaultFeedReaderButton()->isChecked(), false);
    }
}

TEST(GeneralPane, ReaderBoxGoesBackWhenTheHandlerCannotBeWritten) {
    PreferencesHarness harness;
    testsupport::XdgFixture xdg(harness.ownDesktopFileId);
    // A folder where the user's list should be.
    ASSERT_TRUE(QDir().mkpath(xdg.userList()));
    PreferencesGeneralController pane(harness.environment());
    pane.viewWillAppear();

    pane.setDefaultFeedReaderButton()->click();
    // A failed write sets the box back to unchecked and leaves the preference false.
    EXPECT_FALSE(pane.setDefaultFeedReaderButton()->isChecked());
    EXPECT_FALSE(harness.defaults().boolForKey(preferencekeys::isDefaultReader));

    // Without an id of its own the program cannot become the handler either.
    harness.ownDesktopFileId.clear();
    // Built after the id is cleared. The box is clicked without showing the pane first.
    PreferencesGeneralController anonymous(harness.environment());
    anonymous.setDefaultFeedReaderButton()->click();
    EXPECT_FALSE(anonymous.setDefaultFeedReaderButton()->isChecked());
    EXPECT_FALSE(harness.defaults().boolForKey(preferencekeys::isDefaultReader));
}

TEST(GeneralPane, ReaderBoxShowsOnWhenTheDesktopOrThePreferenceSaysSo) {
    const struct Row {
        const char* name;
        bool isHandler;
        bool isDefaultReader;
        bool isOn;
    } rows[] = {
        {"neither", false, false, false},
        {"desktop", true, false, true},
        {"preference", false, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PreferencesHarness harness;
        testsupport::XdgFixture xdg(harness.ownDesktopFileId);
        xdg.write("config/mimeapps.list",
                  feedDefault(row.isHandler ? harness.ownDesktopFileId : QString("other-reader.desktop")));
        harness.defaults().setValue(preferencekeys::isDefaultReader, row.isDefaultReader);
        PreferencesGeneralController pane(harness.environment());
        pane.viewWillAppear();
        // Either source alone is enough: the "preference" row shows the box on even though the
        // desktop names another reader.
        EXPECT_EQ(pane.setDefaultFeedReaderButton()->isChecked(), row.isOn);
    }
}

TEST(GeneralPane, LaunchOnLoginThatFailsPutsKeyAndBoxBackAndSaysSo) {
    PreferencesHarness harness;
    PreferencesGeneralController pane(harness.environment());
    pane.viewWillAppear();
    bool storedAtCall = false;
    // Records what the key holds when the login call runs, showing the key is stored before the
    // call.
    harness.onCall = [&](const QString&) {
        storedAtCall = harness.defaults().boolForKey(preferencekeys::launchOnLogin);
    };

    pane.launchOnLoginButton()->click();
    EXPECT_EQ(harness.calls, QStringList{"login on"});
    EXPECT_TRUE(storedAtCall);
    EXPECT_TRUE(harness.defaults().boolForKey(preferencekeys::launchOnLogin));
    EXPECT_EQ(shownAlert(), nullptr);

    // From here on the harness reports that launch-on-login cannot be set.
    harness.isLaunchOnLoginSettable = false;
    pane.launchOnLoginButton()->click();
    // The attempt to turn it off is still made. After it fails, the key and the box are put back
    // on and an alert explains why.
    EXPECT_EQ(harness.calls.last(), "login off");
    EXPECT_TRUE(harness.defaults().boolForKey(preferencekeys::launchOnLogin));
    EXPECT_TRUE(pane.launchOnLoginButton()->isChecked());
    QMessageBox* alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), "Could not set launch on login");
    click(*alert, "OK");
    testsupport::drainEvents();
}

TEST(GeneralPane, DockBadgeBoxStoresItsKeyBeforeTheBadgeIsUpdated) {
    PreferencesHarness harness;
    PreferencesGeneralController pane(harness.environment());
    pane.viewWillAppear();
    ASSERT_TRUE(pane.showBadgeInDockButton()->isChecked());
    // Starts as true, so reading false proves the key was already off when the badge call ran.
    bool shownAtCall = true;
    harness.onCall = [&](const QString&) {
        shownAtCall = harness.defaults().boolForKey(preferencekeys::showBadgeInDock);
    };
    pane.showBadgeInDockButton()->click();
    EXPECT_EQ(harness.calls, QStringList{"badge"});
    EXPECT_FALSE(shownAtCall);
}

TEST(GeneralPane, RestartAlertStoresOnOkAndPutsTheBoxBackOnCancel) {
    const struct Row {
        const char* name;
        const char* answer;
        bool isHidden;
    } rows[] = {{"OK", "OK", true}, {"Cancel", "Cancel", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PreferencesHarness harness;
        PreferencesGeneralController pane(harness.environment());
        pane.viewWillAppear();
        int changes = 0;
        // Counts writes to the key, so the test can tell that nothing is stored until the question
        // is answered.
        harness.defaults().observe(preferencekeys::hideInDock, &pane, [&changes] { ++changes; });

        pane.hideInDockButton()->click();
        // Nothing is stored while the question is open.
        EXPECT_EQ(changes, 0);
        QMessageBox* alert = shownAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->text(), "Restart required!");
        EXPECT_EQ(
            alert->informativeText(),
            "This operation will take effect when you restart Newsdrop. Do you still want to change it?");
        // OK stores the new value with a single write. Cancel puts the box back and writes
        // nothing.
        click(*alert, row.answer);
        testsupport::drainEvents();

        EXPECT_EQ(pane.hideInDockButton()->isChecked(), row.isHidden);
        EXPECT_EQ(harness.defaults().boolForKey(preferencekeys::hideInDock), row.isHidden);
        EXPECT_EQ(changes, row.isHidden ? 1 : 0);
        // Written to disk at once.
        platform::UserDefaults onDisk(harness.defaultsFile());
        EXPECT_EQ(onDisk.hasStoredValue(preferencekeys::hideInDock), row.isHidden);
    }
}

TEST(GeneralPane, ArticleOpensRadioShowsAndStoresThePosition) {
    PreferencesHarness harness;
    // The stored index 1 should check the second radio button once the pane is shown.
    harness.defaults().setValue(preferencekeys::articlesOpensSelectedIndex, 1);
    PreferencesGeneralController pane(harness.environment());
    pane.viewWillAppear();
    QButtonGroup* radios = pane.articleOpensButtons();
    EXPECT_FALSE(radios->button(0)->isChecked());
    EXPECT_TRUE(radios->button(1)->isChecked());

    radios->button(0)->click();
    EXPECT_EQ(harness.defaults().integerForKey(preferencekeys::articlesOpensSelectedIndex), 0);

    // A stored index that names no choice turns every one off.
    harness.defaults().setValue(preferencekeys::articlesOpensSelectedIndex, 7);
    pane.viewWillAppear();
    EXPECT_EQ(radios->checkedButton(), nullptr);
}

TEST(GeneralPane, ResetButtonsForgetIconsAndAskForTheItemFilesToGo) {
    PreferencesHarness harness;
    FeedItemPtr item =
        FeedItem::create("Feed", QUrl("http://127.0.0.1/feed.xml"), 30, {}, {}, InertFeedSession::factory());
    // Gives the feed some image data so the reset has something to clear.
    item->setFeedImageData(QByteArray("\x89PNG"));
    harness.feedsManager().insertFeed(item, 0, nullptr);
    PreferencesGeneralController pane(harness.environment());

    pane.resetIconCacheButton()->click();
    // Clearing the icons empties the feed's image data and makes no harness call.
    EXPECT_FALSE(item->feedImageData());
    EXPECT_TRUE(harness.calls.isEmpty());

    pane.resetAllCachesButton()->click();
    // Clearing all caches makes exactly one call, to remove the item files.
    EXPECT_EQ(harness.calls, QStringList{"remove files"});
}
