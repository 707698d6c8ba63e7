#pragma once

#include <QDBusConnection>
#include <QString>

namespace platform {

// The count badge on the program's launcher (dock) icon, sent as the
// com.canonical.Unity.LauncherEntry "Update" signal that docks and panels listen
// for. The signal carries the whole state, so every call replaces what was shown.
// Main thread only.
class LauncherBadge {
  public:
    // `desktopId` names the desktop file without ".desktop" (the application id).
    explicit LauncherBadge(const QString& desktopId, QDBusConnection bus = QDBusConnection::sessionBus());

    // Shows `count` on the icon; 0 hides the badge (an empty label shows nothing).
    void showCount(qint64 count);
    void clear();

    [[nodiscard]] QString appUri() const { return m_appUri; }

    static constexpr const char* interfaceName = "com.canonical.Unity.LauncherEntry";
    static constexpr const char* objectPath = "/org/newsdrop/LauncherEntry";

  private:
    void send(qint64 count, bool isVisible);

    QString m_appUri;
    QDBusConnection m_bus;
};

} // namespace platform
