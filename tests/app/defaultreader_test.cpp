/*
 * Tests the first-run question that offers to make this program the default handler for feed
 * links, the D-Bus signal that ends a running launcher, and the launch-on-login autostart entry.
 * Each test builds a TrayFreeAppDelegate over a temporary XDG tree (XdgFixture), temporary
 * preferences (TestDefaults) and sessions that never fetch (CountingSessions). It then drives the
 * delegate and checks preferences, mimeapps.list contents and what MimeAppsRegistry reports. The
 * question is answered by finding the visible QMessageBox among top-level widgets and clicking the
 * button whose text matches. Asynchronous results are awaited with waitUntil, and drainEvents
 * flushes what is still queued.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/preferencesshell.h"
#include "browser/preferences/preferencesgeneralcontroller.h"
#include "browser/preferences/preferenceswindowcontroller.h"
#include "buildconfig.h"
#include "model/preferencekeys.h"
#include "platform/busname.h"
#include "platform/mimeappsregistry.h"
#include "platform/terminatelauncher.h"
#include "support/dbussignalrecorder.h"
#include "support/eventloop.h"
#include "support/stdoutcapture.h"
#include "support/xdgfixture.h"
#include "trayfreeappdelegate.h"

namespace {

// Desktop file id of this program: the app id plus ".desktop". This is the form in which handlers
// are written to mimeapps.list and returned as desktopFileId.
const QString own = QString::fromUtf8(buildconfig::appId) + ".desktop";

// Returns the first visible message box among the top-level windows, or nullptr. Hidden boxes left
// over from earlier rows are skipped, so a closed box counts as no alert.
QMessageBox* openAlert() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Builds mimeapps.list text that makes `id` the default for the feed scheme. For example,
// "other-reader.desktop" yields a [Default Applications] group containing
// x-scheme-handler/feed=other-reader.desktop.
QByteArray feedDefault(const QString& id) {
    return "[Default Applications]\nx-scheme-handler/feed=" + id.toUtf8() + "\n";
}

} // namespace

// One row per prior handler and answer. isAsked, previous and isDefault are the preference values
// expected afterwards. handlerAfter is the desktop id the registry should report, and is empty
// when no handler is expected.
TEST(DefaultReaderQuestion, FirstRunAsksUnlessThisProgramHandlesFeedLinks) {
    enum class Handler { None, Other, Self, OtherUnwritable };
    const struct Row {
        const char* name;
        Handler handler;
        const char* answer; // none: no question
        bool isAsked;
        QString previous;
        bool isDefault;
        QString handlerAfter;
    } rows[] = {
        {"none, OK", Handler::None, "OK", true, "", true, own},
        {"none, Cancel", Handler::None, "Cancel", true, "", false, ""},
        {"other, OK", Handler::Other, "OK", true, "other-reader.desktop", true, own},
        {"other, Cancel", Handler::Other, "Cancel", true, "", false, "other-reader.desktop"},
        {"self", Handler::Self, nullptr, false, "", false, own},
        // The handler could not be written: not the default reader.
        {"other, OK, list unwritable", Handler::OtherUnwritable, "OK", true, "other-reader.desktop", false,
         "other-reader.desktop"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh XDG tree for each row, so one row's writes cannot leak into the next.
        testsupport::XdgFixture xdg(own);
        if (row.handler == Handler::Other)
            xdg.write("config/mimeapps.list", feedDefault("other-reader.desktop"));
        if (row.handler == Handler::Self)
            xdg.write("config/mimeapps.list", feedDefault(own));
        if (row.handler == Handler::OtherUnwritable) {
            // The other reader is set only in the system-wide list. A directory made at the user
            // list's own path means the user list cannot be written.
            xdg.write("etc-xdg/mimeapps.list", feedDefault("other-reader.desktop"));
            QDir().mkpath(xdg.userList());
        }
        // Snapshot of the user list, used below to show that rows which do not become the default
        // leave it byte for byte unchanged.
        const QByteArray listBefore = xdg.read("config/mimeapps.list");
        TestDefaults defaults;
        CountingSessions sessions;
        QTemporaryDir library;
        TrayFreeAppDelegate app(*defaults, sessions, library.path());

        int starts = 0;
        // The callback counts how often the start sequence runs.
        app.askToBecomeDefaultFeedReader([&starts] { ++starts; });
        if (row.answer) {
            // The start sequence waits for the answer.
            EXPECT_EQ(starts, 0);
            QMessageBox* box = openAlert();
            ASSERT_TRUE(box);
            // Buttons are matched by their visible text. If none matched, nothing would be clicked
            // and the waitUntil below would fail.
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == row.answer)
                    button->click();
            }
        } else {
            EXPECT_FALSE(openAlert());
        }
        // Waits for the start callback, then drains events so that a second, late call would be
        // counted before checking for exactly one.
        ASSERT_TRUE(testsupport::waitUntil([&] { return starts > 0; }));
        testsupport::drainEvents();
        EXPECT_EQ(starts, 1);
        EXPECT_FALSE(openAlert());

        EXPECT_EQ(defaults->boolForKey(preferencekeys::askedSetAsDefaultFeedReader), row.isAsked);
        // Kept where the General pane looks when its box is turned off.
        EXPECT_EQ(defaults->stringForKey(preferencekeys::previousDefaultRSSReader), row.previous);
        EXPECT_EQ(defaults->boolForKey(preferencekeys::isDefaultReader), row.isDefault);
        const auto handler = platform::MimeAppsRegistry().defaultHandler("feed");
        EXPECT_EQ(handler ? handler->desktopFileId : QString(), row.handlerAfter);
        if (!row.isDefault && row.handler != Handler::OtherUnwritable) {
            EXPECT_EQ(xdg.read("config/mimeapps.list"), listBefore);
        }
    }
}

// With the asked flag already set, no box appears and the start callback has already run when
// askToBecomeDefaultFeedReader returns, since nothing is waited for.
TEST(DefaultReaderQuestion, AskedOnlyOnce) {
    testsupport::XdgFixture xdg(own);
    TestDefaults defaults;
    defaults->setValue(preferencekeys::askedSetAsDefaultFeedReader, true);
    CountingSessions sessions;
    QTemporaryDir library;
    TrayFreeAppDelegate app(*defaults, sessions, library.path());
    int starts = 0;
    app.askToBecomeDefaultFeedReader([&starts] { ++starts; });
    EXPECT_FALSE(openAlert());
    EXPECT_EQ(starts, 1);
}

// After the question is accepted, unticking the General pane's default-reader box hands feed links
// back to the earlier reader, or to no handler, and clears isDefaultReader.
TEST(DefaultReaderQuestion, TheGeneralPaneGivesBackWhatTheQuestionTookOver) {
    for (const bool hadReader : {true, false}) {
        SCOPED_TRACE(hadReader ? "another reader had feed links" : "no reader had them");
        testsupport::XdgFixture xdg(own);
        if (hadReader)
            xdg.write("config/mimeapps.list", feedDefault("other-reader.desktop"));
        TestDefaults defaults;
        CountingSessions sessions;
        QTemporaryDir library;
        TrayFreeAppDelegate app(*defaults, sessions, library.path());
        app.askToBecomeDefaultFeedReader([] {});
        QMessageBox* box = openAlert();
        ASSERT_TRUE(box);
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == "OK")
                button->click();
        }
        testsupport::drainEvents();
        // value_or(own) lets an absent GIO answer pass, so this fails only if GIO names some other
        // handler. The same pattern is used with `expected` below.
        ASSERT_EQ(xdg.gioDefault("x-scheme-handler/feed").value_or(own), own);

        PreferencesWindowController window(makePreferencesEnvironment(app));
        PreferencesGeneralController& pane = window.generalPane();
        pane.viewWillAppear();
        // Precondition: the pane shows the default-reader state that the accepted question set.
        ASSERT_TRUE(pane.setDefaultFeedReaderButton()->isChecked());
        pane.setDefaultFeedReaderButton()->click();
        const QString expected = hadReader ? "other-reader.desktop" : "";
        EXPECT_EQ(xdg.gioDefault("x-scheme-handler/feed").value_or(expected), expected);
        const auto handler = platform::MimeAppsRegistry().defaultHandler("feed");
        EXPECT_EQ(handler ? handler->desktopFileId : QString(), expected);
        EXPECT_FALSE(defaults->boolForKey(preferencekeys::isDefaultReader));
    }
}

// Claiming the launcher's bus name from extra connections stands in for running launchers. With 0
// there are none; with 2, one owns the name and one queues for it. Finishing the launch must send
// the terminate signal exactly once, carrying the app id, and only when a launcher exists.
TEST(LauncherTermination, SignalsOnceOnlyWhileALauncherRuns) {
    const QString launcherId = QString::fromUtf8(buildconfig::launcherId);
    const QString appId = QString::fromUtf8(buildconfig::appId);
    testsupport::DBusSignalRecorder recorder(platform::terminatelauncher::interfaceName,
                                             platform::terminatelauncher::member);
    ASSERT_TRUE(recorder.isListening());
    for (const int launchers : {0, 2}) {
        SCOPED_TRACE(launchers);
        QStringList connections;
        for (int i = 0; i < launchers; ++i) {
            connections << QString("fake-launcher-%1").arg(i);
            // The second one waits in vain for the name, as a second launcher does.
            (void)platform::claimBusName(
                launcherId, QDBusConnection::connectToBus(QDBusConnection::SessionBus, connections.back()));
        }
        TestDefaults defaults;
        CountingSessions sessions;
        QTemporaryDir library;
        TrayFreeAppDelegate app(*defaults, sessions, library.path());
        // Index of the first message recorded in this round. Earlier rounds' messages stay in the
        // recorder.
        const size_t before = recorder.messages().size();
        app.applicationDidFinishLaunching();

        // A marker sent after it on the same connection arrives after any signal it sent.
        QDBusMessage marker = QDBusMessage::createSignal(platform::terminatelauncher::objectPath,
                                                         platform::terminatelauncher::interfaceName,
                                                         platform::terminatelauncher::member);
        marker << QString("marker");
        QDBusConnection::sessionBus().send(marker);
        // Waits until the marker is the newest message. Everything from `before` up to it is what
        // the delegate sent.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return recorder.messages().size() > before &&
                   recorder.messages().back().arguments().value(0).toString() == "marker";
        }));
        QStringList arguments;
        // `i + 1 < size` stops before the last message, which is the marker.
        for (size_t i = before; i + 1 < recorder.messages().size(); ++i)
            arguments << recorder.messages()[i].arguments().value(0).toString();
        EXPECT_EQ(arguments, launchers == 0 ? QStringList() : QStringList{appId});
        // Dropping the fake connections releases the launcher name before the next round.
        for (const QString& name : connections)
            QDBusConnection::disconnectFromBus(name);
    }
}

// setLaunchOnLogin(true) writes an autostart entry named after the launcher id, with Exec set to
// the quoted launcher path. setLaunchOnLogin(false) deletes the entry. A blocked folder makes the
// call return false and print a message.
TEST(LaunchOnLogin, WritesAndRemovesTheAutostartEntry) {
    testsupport::XdgFixture xdg(own);
    TestDefaults defaults;
    CountingSessions sessions;
    QTemporaryDir library;
    TrayFreeAppDelegate app(*defaults, sessions, library.path());
    const QString entry = QString("config/autostart/%1.desktop").arg(buildconfig::launcherId);
    // The launcher's place follows from this program's own.
    const QString launcher =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../" + buildconfig::launcherRelativePath);

    ASSERT_TRUE(app.desktopIntegration().setLaunchOnLogin(true));
    // The surrounding newlines require Exec to be a whole line, with the path exactly quoted.
    EXPECT_TRUE(xdg.read(entry).contains("\nExec=\"" + launcher.toUtf8() + "\"\n"));
    ASSERT_TRUE(app.desktopIntegration().setLaunchOnLogin(false));
    EXPECT_FALSE(QFile::exists(xdg.path(entry)));

    // A file where the autostart folder should be: the change fails, and says so.
    ASSERT_TRUE(QDir(xdg.path("config/autostart")).removeRecursively());
    // An empty regular file now sits where the autostart folder would be created.
    xdg.write("config/autostart", "");
    QString printed;
    bool isSet = true;
    {
        // The capture is scoped so that stdout is restored before `printed` is compared.
        testsupport::StdoutCapture output;
        isSet = app.desktopIntegration().setLaunchOnLogin(true);
        printed = output.text();
    }
    EXPECT_FALSE(isSet);
    EXPECT_EQ(printed, "Could not set launch on login\n");
}
