/*
 * Starts a private dbus-daemon and reads the bus address it prints. Hands out uniquely named
 * connections to that bus and closes them, then kills the daemon, on destruction.
 */
#include "support/privatebus.h"

#include <QUuid>

namespace testsupport {

PrivateBus::PrivateBus() {
    // With --print-address, the daemon's first line of output is the bus address.
    m_daemon.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address"});
    // If the daemon does not start or prints nothing, m_address stays empty and isRunning reports
    // false.
    if (!m_daemon.waitForStarted(10000))
        return;
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    for (const QString& name : m_connectionNames)
        QDBusConnection::disconnectFromBus(name);
    m_daemon.kill();
    m_daemon.waitForFinished(10000);
}

QDBusConnection PrivateBus::connect() {
    // Each connection gets a new UUID name, so every call opens a separate connection rather than
    // reusing one.
    const QString name = "private-bus-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_connectionNames << name;
    return QDBusConnection::connectToBus(m_address, name);
}

} // namespace testsupport
