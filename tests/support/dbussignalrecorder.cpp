#include "support/dbussignalrecorder.h"

#include <QUuid>

namespace testsupport {

DBusSignalRecorder::DBusSignalRecorder(const QString& interfaceName, const QString& member)
    : m_connectionName(QStringLiteral("recorder-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
    m_isListening = bus.isConnected() && bus.connect(QString(), QString(), interfaceName, member, this,
                                                     SLOT(record(QDBusMessage)));
}

DBusSignalRecorder::~DBusSignalRecorder() {
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void DBusSignalRecorder::record(const QDBusMessage& message) {
    m_messages.push_back(message);
}

} // namespace testsupport
