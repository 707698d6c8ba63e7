#pragma once

#include <QString>
#include <memory>

namespace platform {
class LauncherBadge;
} // namespace platform

// The program's place on the desktop: its launcher icon and the badge on it, the
// autostart entry, and the launcher that may have started it. Main thread only.
class DesktopIntegration {
  public:
    DesktopIntegration();
    ~DesktopIntegration();

    // Without a launcher icon (`isAccessory`) there is no badge.
    void setActivationPolicy(bool isAccessory);
    // Null while the program has no launcher icon.
    [[nodiscard]] platform::LauncherBadge* launcherBadge() const { return m_launcherBadge.get(); }

    // Turns starting at login on or off; false (after printing a line) when the
    // desktop's autostart entry could not be changed.
    bool setLaunchOnLogin(bool isEnabled);
    // Tells a launcher still waiting on the bus that the program is up.
    void terminateLauncherIfRunning() const;

  private:
    const QString m_appId;
    const QString m_launcherId;
    std::unique_ptr<platform::LauncherBadge> m_launcherBadge;
};
