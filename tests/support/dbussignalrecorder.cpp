#include "support/dbussignalrecorder.h"

#include <QUuid>

namespace testsupport {

DBusSignalRecorder::DBusSignalRecorder(const QString& interfaceName, const QString& member)
    : m_connectionName(QStringLiteral("recorder-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_interfaceName(interfaceName), m_member(member) {
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
    // Only what this process sends: the test run's processes share one bus and send
    // the same signals at the same time.
    m_sender = QDBusConnection::sessionBus().baseService();
    m_isListening = bus.isConnected() && !m_sender.isEmpty() &&
                    bus.connect(m_sender, QString(), interfaceName, member, this, SLOT(record(QDBusMessage)));
    // The match rule goes to the bus without a reply awaited: a signal sent at once
    // from another connection could pass it. The bus answers one connection's
    // messages in order, so once this call returns the rule is in place.
    if (m_isListening)
        bus.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
}

DBusSignalRecorder::~DBusSignalRecorder() {
    // Here, not on the bus's thread: closing the connection there would otherwise
    // disconnect this recorder after it is gone.
    if (m_isListening)
        QDBusConnection(m_connectionName)
            .disconnect(m_sender, QString(), m_interfaceName, m_member, this, SLOT(record(QDBusMessage)));
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void DBusSignalRecorder::record(const QDBusMessage& message) {
    m_messages.push_back(message);
}

} // namespace testsupport
