/*
 * Stands in for a desktop notification server during tests. The constructor opens a private
 * session-bus connection named after the object's address, exports the object's slots at the
 * standard object path and claims a per-process service name, recording success in isListening.
 * D-Bus callers then reach GetCapabilities, which counts the request and returns the list given at
 * construction, and Notify, which stores the call's fields in calls and returns its 1-based
 * position as the id. Tests read calls and capabilityRequests directly once the event loop has
 * delivered the messages. The destructor releases the name and closes the connection, so a later
 * instance can register the same name.
 */
#pragma once

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <vector>

// An org.freedesktop.Notifications server on its own connection to the test run's
// session bus, under a name of this process so parallel tests do not meet.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public:
    // The Notify arguments the tests compare; replacesId and actions are not kept.
    struct Call {
        QString appName;
        QString appIcon;
        QString summary;
        QString body;
        QVariantMap hints;
        int timeout = 0;
    };

    explicit FakeNotificationServer(QStringList capabilities)
        : m_capabilities(std::move(capabilities)),
          m_connectionName(QStringLiteral("fake-notifications-%1").arg(quintptr(this))),
          m_service(
              QStringLiteral("org.newsdrop.test.Notifications.p%1").arg(QCoreApplication::applicationPid())) {
        // A connection of its own, apart from the shared sessionBus() the notifier uses, so client
        // and server are separate peers on the bus.
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
        bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                           QDBusConnection::ExportAllSlots);
        // False if the bus cannot be reached or another connection already holds the name; tests
        // assert it before relying on the server.
        isListening = bus.registerService(m_service);
    }
    ~FakeNotificationServer() override {
        // Finds the connection opened in the constructor by its name.
        QDBusConnection bus(m_connectionName);
        bus.unregisterService(m_service);
        QDBusConnection::disconnectFromBus(m_connectionName);
    }

    [[nodiscard]] const QString& service() const { return m_service; }
    bool isListening = false;
    std::vector<Call> calls;
    int capabilityRequests = 0;

  public slots:
    // ExportAllSlots exports slot names and signatures as written, so they form the D-Bus
    // interface; renaming one hides it from callers.
    QStringList GetCapabilities() {
        ++capabilityRequests;
        return m_capabilities;
    }
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout) {
        (void)replacesId;
        (void)actions;
        calls.push_back({appName, appIcon, summary, body, hints, timeout});
        // The count after the push, so ids start at 1 and follow the order of calls.
        return uint(calls.size());
    }

  private:
    QStringList m_capabilities;
    QString m_connectionName;
    QString m_service;
};
