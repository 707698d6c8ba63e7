#include "launcher/appdelegate.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QProcess>

#include "buildconfig.h"
#include "launcher/mainexecutablepath.h"
#include "platform/busname.h"
#include "platform/console.h"
#include "platform/terminatelauncher.h"

namespace launcher {

AppDelegate::AppDelegate(QString launcherPath, QDBusConnection bus, QObject* parent)
    : QObject(parent), m_launcherPath(std::move(launcherPath)), m_bus(std::move(bus)) {}

void AppDelegate::launchMainApplication() {
    // Without a bus the main program's signal could never arrive.
    if (!m_bus.isConnected()) {
        fail(QStringLiteral("NWDPLauncher: no session bus: %1").arg(m_bus.lastError().message()));
        return;
    }
    // A second launcher cannot own the name; it still starts and waits like the first.
    (void)platform::claimBusName(QString::fromUtf8(buildconfig::launcherId), m_bus);
    const QString mainId = QString::fromUtf8(buildconfig::appId);
    if (platform::isBusNameOwned(mainId, m_bus)) {
        terminate();
        return;
    }
    // Listening before the start, so the main program's signal cannot come too early.
    if (!platform::observeTerminateLauncher(mainId, this, SLOT(terminate()), m_bus)) {
        fail(QStringLiteral("NWDPLauncher: cannot listen on the session bus: %1")
                 .arg(m_bus.lastError().message()));
        return;
    }
    const std::optional<QString> mainPath = mainExecutablePath(m_launcherPath);
    if (!mainPath) {
        fail(QStringLiteral("NWDPLauncher: no main program next to %1").arg(m_launcherPath));
        return;
    }
    if (!QProcess::startDetached(*mainPath, {})) {
        fail(QStringLiteral("NWDPLauncher: cannot start %1").arg(*mainPath));
        return;
    }
}

void AppDelegate::terminate() {
    QCoreApplication::exit(0);
}

void AppDelegate::fail(const QString& line) {
    platform::printLine(line);
    QCoreApplication::exit(1);
}

} // namespace launcher
