#include "support/dbussignalrecorder.h"

#include <QUuid>

namespace testsupport {

DBusSignalRecorder::DBusSignalRecorder(const QString& interfaceName, const QString& member)
    : m_connectionName(QStringLiteral("recorder-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_interfaceName(interfaceName), m_member(member) {
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
    m_isListening = bus.isConnected() && bus.connect(QString(), QString(), interfaceName, member, this,
                                                     SLOT(record(QDBusMessage)));
}

DBusSignalRecorder::~DBusSignalRecorder() {
    // Here, not on the bus's thread: closing the connection there would otherwise
    // disconnect this recorder after it is gone.
    if (m_isListening)
        QDBusConnection(m_connectionName)
            .disconnect(QString(), QString(), m_interfaceName, m_member, this, SLOT(record(QDBusMessage)));
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void DBusSignalRecorder::record(const QDBusMessage& message) {
    m_messages.push_back(message);
}

} // namespace testsupport
