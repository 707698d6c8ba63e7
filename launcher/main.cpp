/*
 * Starts the launcher delegate on the session bus from a zero-delay timer, so it runs only once
 * the event loop is running.
 */
#include <QCoreApplication>
#include <QTimer>

#include "launcher/appdelegate.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    launcher::AppDelegate delegate(QCoreApplication::applicationFilePath(), QDBusConnection::sessionBus());
    QTimer::singleShot(0, &delegate, [&delegate] { delegate.launchMainApplication(); });
    return app.exec();
}
