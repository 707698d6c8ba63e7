#pragma once

#include <QDBusConnection>
#include <QString>

namespace platform {

// Claims `name` on the bus for this process, without replacing an owner that is
// already there, so a later instance can find the running one. False when the bus
// is unreachable or another process holds the name.
[[nodiscard]] bool claimBusName(const QString& name,
                                const QDBusConnection& bus = QDBusConnection::sessionBus());

} // namespace platform
