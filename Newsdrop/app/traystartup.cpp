#include "app/traystartup.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QTimer>
#include <csignal>

#include "app/appdelegate.h"
#include "app/system/desktopapplication.h"
#include "app/terminationhandler.h"
#include "browser/article/articleschemehandler.h"
#include "buildconfig.h"
#include "platform/busname.h"
#include "platform/console.h"
#include "platform/unixsignalwatcher.h"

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

    platform::UnixSignalWatcher signalWatcher({SIGTERM, SIGINT, SIGHUP});
    AppDelegate delegate;
    TerminationHandler termination(delegate, &signalWatcher);
    DesktopApplicationService service(
        {[&delegate](const QStringList& opened) { delegate.openArguments(opened); },
         [&delegate](const QString& name) { delegate.activateAction(name); },
         [&delegate] { delegate.activate(); }});
    if (ownsName)
        service.exportOn(bus, appId);

    delegate.applicationWillFinishLaunching();
    QTimer::singleShot(0, &delegate, [&delegate, uris] {
        delegate.applicationDidFinishLaunching();
        // Its own arguments reach the program the way a later start's would.
        delegate.openArguments(uris);
    });
    return app.exec();
}
