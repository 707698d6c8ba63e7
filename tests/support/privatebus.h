#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

namespace testsupport {

// A session bus of the test's own (a dbus-daemon it starts and stops), so tests
// that own the program's fixed bus names never meet another test's processes.
class PrivateBus {
  public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    [[nodiscard]] bool isRunning() const { return !m_address.isEmpty(); }
    [[nodiscard]] QString address() const { return m_address; }

    // A new connection of this process to the bus, like a separate client.
    [[nodiscard]] QDBusConnection connect();

  private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_connectionNames;
};

} // namespace testsupport
