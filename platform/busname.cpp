/*
 * Claims a D-Bus name once, neither queueing behind nor replacing its current owner.
 */
#include "platform/busname.h"

#include <QDBusConnectionInterface>

namespace platform {

bool claimBusName(const QString& name, const QDBusConnection& bus) {
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    // Only ServiceRegistered counts; a failed call or an owned name gives false.
    return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
}

} // namespace platform
