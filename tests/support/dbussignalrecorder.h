#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <vector>

namespace testsupport {

// Records the signals of one interface and member seen on its own connection to
// the session bus (the private bus of the test run), as a separate client would.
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
    bool m_isListening = false;
    std::vector<QDBusMessage> m_messages;
};

} // namespace testsupport
