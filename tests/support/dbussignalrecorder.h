#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <vector>

namespace testsupport {

// Records the signals of one interface and member that this process sends on its
// session bus connection (the private bus of the test run), seen on a connection of
// its own, as a separate client would see them.
class DBusSignalRecorder : public QObject {
    Q_OBJECT
  public:
    DBusSignalRecorder(const QString& interfaceName, const QString& member);
    ~DBusSignalRecorder() override;

    [[nodiscard]] bool isListening() const { return m_isListening; }
    [[nodiscard]] const std::vector<QDBusMessage>& messages() const { return m_messages; }

  private slots:
    void record(const QDBusMessage& message);

  private:
    QString m_connectionName;
    QString m_interfaceName;
    QString m_member;
    QString m_sender;
    bool m_isListening = false;
    std::vector<QDBusMessage> m_messages;
};

} // namespace testsupport
