// Stands in for the main program in the launcher's tests: logs that it started,
// then ends a running launcher as the main program does, with the id
// taken from NEWSDROP_FAKE_MAIN_ID (the build's own when unset; "-" sends nothing).
#include <QCoreApplication>
#include <QDBusMessage>
#include <QFile>

#include "buildconfig.h"
#include "platform/terminatelauncher.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QFile log(qEnvironmentVariable("NEWSDROP_FAKE_MAIN_LOG"));
    if (log.open(QIODevice::Append | QIODevice::Unbuffered))
        log.write("started\n");
    const QString mainId =
        qEnvironmentVariable("NEWSDROP_FAKE_MAIN_ID", QString::fromUtf8(buildconfig::appId));
    if (mainId != QLatin1String("-"))
        (void)platform::terminateLauncherIfRunning(QString::fromUtf8(buildconfig::launcherId), mainId);
    // The reply comes after the bus has taken the signal, which then cannot be lost at exit.
    QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Peer", "Ping"));
    log.write("signalled\n");
    return 0;
}
