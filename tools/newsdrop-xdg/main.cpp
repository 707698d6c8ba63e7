/*
 * Prints three pieces of the program's desktop integration state as plain lines: which desktop
 * file is the default handler for "feed" and which list file says so, the autostart entry under
 * the XDG config home with its Exec line, and who owns the app id and launcher id on the session
 * bus. It takes no arguments; any argument prints the usage and exits 2.
 */
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>

#include "buildconfig.h"
#include "platform/autostartentry.h"
#include "platform/console.h"
#include "platform/mimeappsregistry.h"
#include "platform/xdgfolders.h"

namespace {

// Always returns printable text instead of failing: "no session bus", "not owned", the owner name
// with its pid when the pid query succeeds, or else the owner name alone.
QString busOwner(const QString& name) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return QStringLiteral("no session bus");
    const QDBusReply<QString> owner = bus.interface()->serviceOwner(name);
    if (!owner.isValid())
        return QStringLiteral("not owned");
    const QDBusReply<uint> pid = bus.interface()->servicePid(name);
    return pid.isValid() ? QStringLiteral("%1 (pid %2)").arg(owner.value()).arg(pid.value()) : owner.value();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (app.arguments().size() > 1) {
        platform::printLine(
            "usage: newsdrop-xdg  (prints the feed handler, the autostart entry and the bus owners)");
        return 2;
    }
    const QString appId = QString::fromUtf8(buildconfig::appId);
    const QString launcherId = QString::fromUtf8(buildconfig::launcherId);

    const platform::MimeAppsRegistry registry;
    const auto handler = registry.defaultHandler(QStringLiteral("feed"));
    // Adds ", this program" only when the handler's desktop file id is exactly the app id plus
    // ".desktop".
    platform::printLine(QStringLiteral("feed handler: %1")
                            .arg(handler
                                     ? QStringLiteral("%1 (from %2)%3")
                                           .arg(handler->desktopFileId, handler->listFile,
                                                handler->desktopFileId == appId + QStringLiteral(".desktop")
                                                    ? QStringLiteral(", this program")
                                                    : QString())
                                     : QStringLiteral("none")));

    const platform::AutostartEntry entry(platform::xdgConfigHome(), launcherId);
    // An absent value means there is no entry, and the file path is not printed. An empty value
    // means the entry exists but has no Exec line.
    const auto exec = entry.execLine();
    platform::printLine(
        QStringLiteral("autostart: %1").arg(exec ? entry.filePath() : QStringLiteral("none")));
    if (exec)
        platform::printLine(
            QStringLiteral("  %1").arg(exec->isEmpty() ? QStringLiteral("(no Exec line)") : *exec));

    platform::printLine(QStringLiteral("bus %1: %2").arg(appId, busOwner(appId)));
    platform::printLine(QStringLiteral("bus %1: %2").arg(launcherId, busOwner(launcherId)));
    return 0;
}
