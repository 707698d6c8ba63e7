/*
 * Sends notifications over D-Bus to a freedesktop notification service. The first deliver queues
 * its message and issues GetCapabilities. While that call is pending, later messages are queued
 * too. The reply records whether bodies take markup and then flushes the queue. Once capabilities
 * are known, deliver sends at once.
 */
#include "app/notifier/desktopnotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#include <utility>

namespace {
constexpr const char* interfaceName = "org.freedesktop.Notifications";
}

// Only these three characters are replaced, each character exactly once, so nothing is escaped
// twice: "R&D <x>" becomes "R&amp;D &lt;x&gt;".
QString escapedBodyMarkup(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&')
            escaped += QStringLiteral("&amp;");
        else if (c == u'<')
            escaped += QStringLiteral("&lt;");
        else if (c == u'>')
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

DesktopNotifications::DesktopNotifications(QString desktopEntry, QDBusConnection bus, QString service,
                                           QObject* parent)
    : QObject(parent), m_desktopEntry(std::move(desktopEntry)), m_bus(std::move(bus)),
      m_service(std::move(service)) {}

void DesktopNotifications::deliver(const QString& title, const QString& text) {
    if (m_capabilities == Capabilities::known) {
        send(title, text);
        return;
    }
    m_waiting.emplace_back(title, text);
    // In the asking state the message only joins the queue, which the pending reply will flush; no
    // second capabilities call is made.
    if (m_capabilities == Capabilities::unknown)
        askCapabilities();
}

void DesktopNotifications::askCapabilities() {
    m_capabilities = Capabilities::asking;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(m_service, QString::fromLatin1(objectPath),
                                       QString::fromLatin1(interfaceName), QStringLiteral("GetCapabilities"));
    // The watcher is parented to this object and the handler uses this object as its context, so
    // the handler cannot run after the notifier is destroyed.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QStringList> reply = *finished;
        if (reply.isValid()) {
            m_bodyIsMarkup = reply.value().contains(QStringLiteral("body-markup"));
            m_capabilities = Capabilities::known;
        } else {
            // No server yet: these go out plain, and the next notification asks again.
            m_bodyIsMarkup = false;
            m_capabilities = Capabilities::unknown;
        }
        // Queued messages go out in arrival order on both branches, after m_bodyIsMarkup is set
        // for them.
        for (const auto& [title, text] : std::exchange(m_waiting, {}))
            send(title, text);
    });
}

void DesktopNotifications::send(const QString& title, const QString& text) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(m_service, QString::fromLatin1(objectPath),
                                       QString::fromLatin1(interfaceName), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), m_desktopEntry}};
    // Notify arguments in order: the application name, replaces-id 0 for a new notification, the
    // desktop entry as icon, summary, body, no actions, hints, and timeout -1 for the server's
    // default.
    call << QStringLiteral("Newsdrop") << 0u << m_desktopEntry << title
         << (m_bodyIsMarkup ? escapedBodyMarkup(text) : text) << QStringList() << hints << -1;
    // Nobody waits for the answer: a notification the desktop drops changes nothing.
    m_bus.asyncCall(call);
}
