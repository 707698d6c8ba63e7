#include "app/traystartup.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <csignal>
#include <cstdio>

#include "app/statusicons.h"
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
        std::puts("Newsdrop needs a graphical desktop session (no DISPLAY or WAYLAND_DISPLAY is set).");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Newsdrop");
    QApplication::setQuitOnLastWindowClosed(false);

    platform::UnixSignalWatcher signalWatcher({SIGTERM, SIGINT, SIGHUP});
    QObject::connect(&signalWatcher, &platform::UnixSignalWatcher::signalReceived, &app, &QApplication::quit);

    QMenu menu;
    menu.addAction(QObject::tr("Quit"), &app, &QApplication::quit);
    QSystemTrayIcon tray(bundledImage(statusIconName(false, false, 0)).value_or(QIcon()));
    tray.setToolTip("Newsdrop");
    tray.setContextMenu(&menu);
    tray.show();
    return app.exec();
}
