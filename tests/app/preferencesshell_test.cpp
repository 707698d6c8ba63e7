/*
 * Tests the preferences shell against a real application delegate that has its own temporary
 * library folder and test defaults. The launch-on-login test clicks the general pane's checkbox
 * through an on, an off and a forced failure. Each time it checks that the autostart entry, the
 * stored preference, the box's state and any alert agree. The cache-reset test fills the three
 * cache folders and clicks the reset button, then checks that the folders remain but are empty and
 * that the library file beside them survives. The last test opens preferences through the menu
 * action and checks which pane the shared window shows.
 */
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/actions/applicationactions.h"
#include "app/preferencesshell.h"
#include "app/storyboardregistry.h"
#include "browser/preferences/preferencesgeneralcontroller.h"
#include "browser/preferences/preferencestabviewcontroller.h"
#include "browser/preferences/preferenceswindowcontroller.h"
#include "buildconfig.h"
#include "model/libraryfiles.h"
#include "model/preferencekeys.h"
#include "support/alerttestsupport.h"
#include "support/eventloop.h"
#include "support/stdoutcapture.h"
#include "support/xdgfixture.h"
#include "trayfreeappdelegate.h"

namespace {

const QString ownDesktopEntry = QString::fromUtf8(buildconfig::appId) + ".desktop";

// Makes the folder at `path` one nobody may write to. A mode is no barrier for a
// privileged user, who gets a plain file in its place instead.
void makeUnwritable(const QString& path) {
    // mkpath also returns true when the folder already exists, so the mode below can be applied
    // whether or not the fixture made it earlier.
    ASSERT_TRUE(QDir().mkpath(path));
    // Read and execute for owner, group and others, and write for nobody: the folder can still be
    // listed, but no entry can be created in it.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    // A trial write shows whether the mode really holds; if the open fails, the folder is already
    // unwritable and nothing more is needed.
    QFile probe(path + "/probe");
    if (!probe.open(QIODevice::WriteOnly))
        return;
    probe.close();
    // Getting here means the write went through despite the mode, so the folder and the probe file
    // inside it are removed to make room for the file.
    ASSERT_TRUE(QDir(path).removeRecursively());
    QFile file(path);
    // Opening for writing creates an empty file at the old folder path, and nothing can be created
    // below a file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

TEST(PreferencesShell, LaunchOnLoginBoxWritesTheEntryAndPutsEverythingBackWhenItCannot) {
    testsupport::XdgFixture xdg(ownDesktopEntry);
    TestDefaults defaults;
    CountingSessions sessions;
    QTemporaryDir library;
    TrayFreeAppDelegate app(*defaults, sessions, library.path());
    PreferencesWindowController window(makePreferencesEnvironment(app));
    PreferencesGeneralController& pane = window.generalPane();
    // Called once before the first click, as when the pane comes on screen.
    pane.viewWillAppear();
    // The autostart entry is named after the launcher id, not the application id, and sits under
    // config/autostart in the fixture's tree.
    const QString entry = QString("config/autostart/%1.desktop").arg(buildconfig::launcherId);

    // The first click turns the option on, writing the entry and storing true; the second click
    // turns it off again, removing the entry and storing false.
    pane.launchOnLoginButton()->click();
    EXPECT_TRUE(QFile::exists(xdg.path(entry)));
    EXPECT_TRUE(defaults->boolForKey(preferencekeys::launchOnLogin));
    pane.launchOnLoginButton()->click();
    EXPECT_FALSE(QFile::exists(xdg.path(entry)));
    EXPECT_FALSE(defaults->boolForKey(preferencekeys::launchOnLogin));

    // With the autostart folder now unwritable, the third click attempts the same write as the
    // first one and must fail.
    makeUnwritable(xdg.path("config/autostart"));
    QString printed;
    {
        // The inner block limits the capture to this one click; the text is copied out before the
        // capture object goes away.
        testsupport::StdoutCapture output;
        pane.launchOnLoginButton()->click();
        printed = output.text();
    }
    // On failure the message is printed with its trailing newline, the preference stays false, and
    // the checkbox is unchecked again rather than left on.
    EXPECT_EQ(printed, "Could not set launch on login\n");
    EXPECT_FALSE(defaults->boolForKey(preferencekeys::launchOnLogin));
    EXPECT_FALSE(pane.launchOnLoginButton()->isChecked());
    // An alert is shown as well; it is dismissed with OK, and the queued events are drained before
    // the pane and window are destroyed.
    QMessageBox* alert = shownAlert();
    ASSERT_TRUE(alert);
    click(*alert, "OK");
    testsupport::drainEvents();
}

TEST(PreferencesShell, ResettingAllCachesEmptiesTheThreeFoldersAndKeepsTheLibrary) {
    TestDefaults defaults;
    CountingSessions sessions;
    QTemporaryDir library;
    TrayFreeAppDelegate app(*defaults, sessions, library.path());
    const QDir folder(library.path());
    for (const QString& name :
         {libraryfiles::dataFolder, libraryfiles::cachesFolder, libraryfiles::imagesFolder}) {
        // Each folder gets a nested subfolder and a file, so the reset has to clear directories as
        // well as plain files.
        ASSERT_TRUE(folder.mkpath(name + "/nested"));
        QFile file(folder.filePath(name + "/0A1B2C3D-0000-0000-0000-000000000000"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The library file sits at the top of the library folder, next to the three folders, and must
    // outlive the reset.
    QFile libraryFile(folder.filePath("Feeds.newsdrop"));
    ASSERT_TRUE(libraryFile.open(QIODevice::WriteOnly));
    libraryFile.close();
    PreferencesWindowController window(makePreferencesEnvironment(app));

    window.generalPane().resetAllCachesButton()->click();
    for (const QString& name :
         {libraryfiles::dataFolder, libraryfiles::cachesFolder, libraryfiles::imagesFolder}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(folder.exists(name));
        // Hidden entries are counted too, and . and .. are ignored, so any leftover of any kind
        // makes the folder non-empty.
        EXPECT_TRUE(
            QDir(folder.filePath(name)).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
    // This checks the path on disk again, not the state of the closed QFile object.
    EXPECT_TRUE(libraryFile.exists());
}

TEST(PreferencesShell, PreferencesActionShowsTheSharedWindowOnTheRememberedPane) {
    TestDefaults defaults;
    CountingSessions sessions;
    QTemporaryDir library;
    TrayFreeAppDelegate app(*defaults, sessions, library.path());
    // The remembered pane is stored under its identifier; the window title checked below is that
    // pane's display name.
    defaults->setValue(preferencekeys::lastSelectedPrefsPanel, "collections");

    // The action is performed with no sender.
    app.actions().performMenuAction(MenuAction::showPreferences, nullptr);
    PreferencesWindowController* window = storyboard::sharedPreferencesWindowController();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Collections");
    // The one window, kept.
    EXPECT_EQ(storyboard::sharedPreferencesWindowController(), window);
    // Closed so the shared window is not left visible for later tests.
    window->close();
}
