#include "platform/busname.h"

#include <QDBusConnectionInterface>

namespace platform {

bool claimBusName(const QString& name, QDBusConnection bus) {
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
}

bool isBusNameHeldElsewhere(const QString& name, QDBusConnection bus) {
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDBusReply<QString> owner = bus.interface()->serviceOwner(name);
    return owner.isValid() && !owner.value().isEmpty() && owner.value() != bus.baseService();
}

} // namespace platform
