/*
 * Keeps the program's desktop presence, built from the build's application and launcher ids. The
 * launcher badge exists only while the program is not an accessory: it is created on demand and
 * dropped on request. The autostart entry and the launcher call build their helpers afresh each
 * time and keep no state between calls.
 */
#include "app/desktopintegration.h"

#include <QCoreApplication>
#include <optional>

#include "buildconfig.h"
#include "platform/autostartentry.h"
#include "platform/console.h"
#include "platform/launcherbadge.h"
#include "platform/programlayout.h"
#include "platform/terminatelauncher.h"
#include "platform/xdgfolders.h"

DesktopIntegration::DesktopIntegration()
    : m_appId(QString::fromUtf8(buildconfig::appId)),
      m_launcherId(QString::fromUtf8(buildconfig::launcherId)) {}

DesktopIntegration::~DesktopIntegration() = default;

void DesktopIntegration::setActivationPolicy(bool isAccessory) {
    // Switching back to regular keeps an existing badge instead of replacing it, so a pointer
    // taken from launcherBadge() stays valid until the program becomes an accessory.
    if (isAccessory)
        m_launcherBadge.reset();
    else if (!m_launcherBadge)
        m_launcherBadge = std::make_unique<platform::LauncherBadge>(m_appId);
}

bool DesktopIntegration::setLaunchOnLogin(bool isEnabled) {
    const platform::AutostartEntry entry(platform::xdgConfigHome(), m_launcherId);
    bool isDone = false;
    // Disabling needs no program path. Enabling needs the launcher found beside the running
    // executable; when none is found, isDone stays false and the failure line is printed.
    if (!isEnabled) {
        isDone = entry.disable();
    } else if (const std::optional<QString> launcher = platform::siblingProgramPath(
                   QCoreApplication::applicationFilePath(), QString::fromUtf8(buildconfig::mainRelativePath),
                   QString::fromUtf8(buildconfig::launcherRelativePath))) {
        isDone = entry.enable(QStringLiteral("Newsdrop"), *launcher);
    }
    if (!isDone)
        platform::printLine("Could not set launch on login");
    return isDone;
}

void DesktopIntegration::terminateLauncherIfRunning() const {
    (void)platform::terminateLauncherIfRunning(m_launcherId, m_appId);
}
