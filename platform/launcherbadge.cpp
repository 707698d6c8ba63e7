/*
 * Turns badge requests into one D-Bus Update signal: showCount and clear both reduce to a count
 * plus a visibility flag, and send emits them.
 */
#include "platform/launcherbadge.h"
#include "platform/mainqueue.h"

#include <QDBusMessage>
#include <QVariantMap>

namespace platform {

LauncherBadge::LauncherBadge(const QString& desktopId, QDBusConnection bus)
    : m_appUri(QStringLiteral("application://%1.desktop").arg(desktopId)), m_bus(std::move(bus)) {}

void LauncherBadge::showCount(qint64 count) {
    assertMainThread();
    send(count, count > 0);
}

void LauncherBadge::clear() {
    assertMainThread();
    send(0, false);
}

void LauncherBadge::send(qint64 count, bool isVisible) {
    // Without a connected bus the call does nothing and reports no failure.
    if (!m_bus.isConnected())
        return;
    QDBusMessage message = QDBusMessage::createSignal(
        QString::fromLatin1(objectPath), QString::fromLatin1(interfaceName), QStringLiteral("Update"));
    const QVariantMap properties{{QStringLiteral("count"), QVariant::fromValue<qint64>(count)},
                                 {QStringLiteral("count-visible"), isVisible}};
    // The app URI goes first and the property map second, as Update's arguments.
    message << m_appUri << properties;
    m_bus.send(message);
}

} // namespace platform
