#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

#include "app/system/systemevents.h"

// SystemEvents from systemd-logind on the system bus: the manager's
// PrepareForSleep(b), and the Active and LockedHint properties of this process's
// own session object (found with GetSessionByPID; "/session/auto" never signals).
// The session counts as active while it is Active and not locked. A process outside
// any login session gets sleep and wake only. Every call is asynchronous.
class LogindSystemEvents : public SystemEvents {
    Q_OBJECT
  public:
    static constexpr const char* service = "org.freedesktop.login1";
    static constexpr const char* managerPath = "/org/freedesktop/login1";
    static constexpr const char* managerInterface = "org.freedesktop.login1.Manager";
    static constexpr const char* sessionInterface = "org.freedesktop.login1.Session";

    explicit LogindSystemEvents(QDBusConnection bus = QDBusConnection::systemBus(),
                                QObject* parent = nullptr);
    ~LogindSystemEvents() override;

    void start() override;
    void stop() override;

    // The session object being followed; empty until logind named it.
    [[nodiscard]] const QString& sessionPath() const { return m_sessionPath; }

  private slots:
    void prepareForSleep(bool isGoingToSleep);
    void sessionPropertiesChanged(const QString& interfaceName, const QVariantMap& changed,
                                  const QStringList& invalidated);

  private:
    void followSession(const QString& path);
    void readSessionProperties();
    void updateSession(const QVariantMap& values);

    QDBusConnection m_bus;
    bool m_isStarted = false;
    quint64 m_generation = 0; // answers to calls from an earlier start are dropped
    QString m_sessionPath;
    bool m_isActive = true;
    bool m_isLocked = false;
};
