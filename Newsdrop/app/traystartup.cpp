#include "app/traystartup.h"

#include <QApplication>
#include <QTimer>
#include <csignal>

#include "app/appdelegate.h"
#include "app/terminationhandler.h"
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
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Newsdrop"));
    QApplication::setApplicationVersion(QString::fromUtf8(buildconfig::version));
    QApplication::setDesktopFileName(QString::fromUtf8(buildconfig::appId));
    QApplication::setQuitOnLastWindowClosed(false);
    // A later instance finds this one by the name. Two instances would share the
    // library folder and the later quit would overwrite the other's changes, so a
    // later one ends here. Without a session bus nothing can be told and it runs.
    const QString appId = QString::fromUtf8(buildconfig::appId);
    if (!platform::claimBusName(appId) && platform::isBusNameHeldElsewhere(appId)) {
        platform::printLine("Newsdrop is already running.");
        return 0;
    }

    platform::UnixSignalWatcher signalWatcher({SIGTERM, SIGINT, SIGHUP});
    AppDelegate delegate;
    TerminationHandler termination(delegate, &signalWatcher);

    delegate.applicationWillFinishLaunching();
    QTimer::singleShot(0, &delegate, [&delegate] { delegate.applicationDidFinishLaunching(); });
    return app.exec();
}
