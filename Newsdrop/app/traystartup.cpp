#include "app/traystartup.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QLoggingCategory>
#include <QThreadPool>
#include <QTimer>
#include <csignal>

#include "app/appdelegate.h"
#include "app/system/systemeventhandler.h"
#include "app/system/desktopapplication.h"
#include "app/terminationhandler.h"
#include "browser/article/articleschemehandler.h"
#include "buildconfig.h"
#include "model/libraryhelper.h"
#include "platform/busname.h"
#include "platform/console.h"
#include "platform/folderlock.h"
#include "platform/processexit.h"
#include "platform/unixsignalwatcher.h"
#include "platform/userdefaults.h"

namespace {
bool hasDisplay() {
    const QByteArray platformName = qgetenv("QT_QPA_PLATFORM");
    if (!platformName.isEmpty())
        return true;
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}
} // namespace

int runNewsdrop(int argc, char** argv) {
    if (!hasDisplay()) {
        platform::printLine(
            "Newsdrop needs a graphical desktop session (no DISPLAY or WAYLAND_DISPLAY is set).");
        return 1;
    }
    // Qt's web engine describes its graphics set-up in some 25 lines when the first article
    // is shown; QT_LOGGING_RULES still turns them on.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    // The web engine reads its schemes once, when the application object is made.
    ArticleSchemeHandler::registerScheme();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Newsdrop"));
    QApplication::setApplicationVersion(QString::fromUtf8(buildconfig::version));
    QApplication::setDesktopFileName(QString::fromUtf8(buildconfig::appId));
    QApplication::setQuitOnLastWindowClosed(false);
    const QString appId = QString::fromUtf8(buildconfig::appId);
    const QStringList uris = argumentsForOpen(QApplication::arguments().mid(1), QDir::currentPath());
    // One program per session: a later start hands its arguments to the one that
    // owns the name and ends before showing anything.
    QDBusConnection bus = QDBusConnection::sessionBus();
    const bool ownsName = platform::claimBusName(appId, bus);
    if (!ownsName && bus.isConnected()) {
        if (forwardToRunningInstance(bus, appId, uris))
            return 0;
        platform::printLine("Newsdrop is already running but did not answer.");
        return 1;
    }

    // A program on another session bus (another login of the same user) or a
    // newsdrop-library command writing the folder: two writers would lose each
    // other's changes at the next save.
    const QString libraryFolder = model::libraryFolderURL();
    const platform::FolderLock libraryLock =
        platform::FolderLock::take(libraryFolder, QStringLiteral("Newsdrop"));
    if (libraryLock.state() == platform::FolderLock::State::heldByOther) {
        platform::printLine(QStringLiteral("Newsdrop did not start: its library folder %1 is in use by %2.")
                                .arg(libraryFolder, libraryLock.holder()));
        return 1;
    }
    if (libraryLock.state() == platform::FolderLock::State::unavailable)
        platform::printLine(QStringLiteral("Could not lock the library folder %1, error: %2")
                                .arg(libraryFolder, libraryLock.error()));

    platform::UnixSignalWatcher signalWatcher({SIGTERM, SIGINT, SIGHUP});
    AppDelegate delegate;
    TerminationHandler termination(delegate, &signalWatcher);
    DesktopApplicationService service(
        {[&delegate](const QStringList& opened) { delegate.systemEventHandler().openArguments(opened); },
         [&delegate](const QString& name) { delegate.systemEventHandler().activateAction(name); },
         [&delegate] { delegate.systemEventHandler().activate(); }});
    if (ownsName)
        service.exportOn(bus, appId);

    delegate.applicationWillFinishLaunching();
    QTimer::singleShot(0, &delegate, [&delegate, uris] {
        delegate.applicationDidFinishLaunching();
        // Its own arguments reach the program the way a later start's would.
        delegate.systemEventHandler().openArguments(uris);
    });
    const int exitCode = app.exec();
    // The settings changed last (at quit too) are written now, while a failure can
    // still show in the exit status; it has been printed.
    const bool settingsSaved = delegate.defaults().sync().ok();
    // What could not be saved was printed; the status says so to whoever started us.
    if (termination.saveFailed())
        platform::printLine("Newsdrop quit without saving everything.");
    const int status = !settingsSaved || termination.saveFailed() ? (exitCode != 0 ? exitCode : 1) : exitCode;
    // Nothing may be cut off mid-write: a save still on the pool ends first.
    QThreadPool::globalInstance()->waitForDone();
    // Everything is written: taking apart a large library object by object would cost
    // more than the whole quit so far, and the system frees it at once.
    platform::exitWithoutTeardown(status);
}
