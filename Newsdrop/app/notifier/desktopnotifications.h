#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <utility>
#include <vector>

#include "app/notifier/usernotificationsender.h"

// Notifications through the desktop's org.freedesktop.Notifications server. Calls
// never wait for the server. The server's capabilities are asked once before the
// first notification; a body goes out escaped where the server reads markup in
// it, so a feed named "<b>R&D</b>" shows as written.
class DesktopNotifications : public QObject, public UserNotificationSender {
    Q_OBJECT
  public:
    static constexpr const char* serviceName = "org.freedesktop.Notifications";
    static constexpr const char* objectPath = "/org/freedesktop/Notifications";

    // `desktopEntry` names the desktop file without ".desktop" (the application id).
    explicit DesktopNotifications(QString desktopEntry, QDBusConnection bus = QDBusConnection::sessionBus(),
                                  QString service = QString::fromLatin1(serviceName),
                                  QObject* parent = nullptr);

    void deliver(const QString& title, const QString& text) override;
    // Notifications held back until the server's capabilities are known.
    [[nodiscard]] bool hasWaitingNotifications() const { return !m_waiting.empty(); }

  private:
    void askCapabilities();
    void send(const QString& title, const QString& text);

    QString m_desktopEntry;
    QDBusConnection m_bus;
    QString m_service;
    enum class Capabilities { unknown, asking, known } m_capabilities = Capabilities::unknown;
    bool m_bodyIsMarkup = false;
    std::vector<std::pair<QString, QString>> m_waiting;
};

// `text` with "&", "<" and ">" written as entities, for a notification body that
// the server reads as markup.
[[nodiscard]] QString escapedBodyMarkup(const QString& text);
