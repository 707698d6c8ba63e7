#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace platform {

// The main program ends the login-item launcher with a session-bus signal whose
// one text argument is the main program's id; the launcher matches that argument,
// so a signal for another build's launcher leaves it running.
namespace terminatelauncher {
inline constexpr const char* objectPath = "/org/newsdrop/Launcher";
inline constexpr const char* interfaceName = "org.newsdrop.Launcher";
inline constexpr const char* member = "NWDPTerminateLauncher";
} // namespace terminatelauncher

// Whether a process holds `name` on the bus; false when the bus is unreachable.
[[nodiscard]] bool isBusNameOwned(const QString& name,
                                  const QDBusConnection& bus = QDBusConnection::sessionBus());

// Sends the signal once when a process holds `launcherId`; returns whether it sent.
bool terminateLauncherIfRunning(const QString& launcherId, const QString& mainId,
                                const QDBusConnection& bus = QDBusConnection::sessionBus());

// Calls `slot` of `receiver` when the signal for `mainId` arrives. When this returns
// true the bus already applies the match, so a signal sent afterwards by anyone is seen.
[[nodiscard]] bool observeTerminateLauncher(const QString& mainId, QObject* receiver, const char* slot,
                                            QDBusConnection bus = QDBusConnection::sessionBus());

} // namespace platform
