#include "statusmenu/tray/fakestatusnotifierwatcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

namespace {

// A private connection name lets this thread own the watcher service apart from the program's
// default session-bus connection.
const QString connectionName = QStringLiteral("fake-status-notifier-watcher");

class WatcherObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
  public:
    explicit WatcherObject(FakeStatusNotifierWatcher& owner) : m_owner(owner) {}
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return m_owner.items(); }

  public slots:
    // An argument starting with "/" is an object path rather than a bus name, so the caller's
    // unique bus name from the message is recorded instead.
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message) {
        m_owner.addItem(service.startsWith(QLatin1Char('/')) ? message.service() : service);
    }
    void RegisterStatusNotifierHost(const QString&) {}

  private:
    // The owner outlives this object, which lives only inside run's scope.
    FakeStatusNotifierWatcher& m_owner;
};

} // namespace

FakeStatusNotifierWatcher::FakeStatusNotifierWatcher() {
    start();
    m_ready.acquire();
}

FakeStatusNotifierWatcher::~FakeStatusNotifierWatcher() {
    quit();
    wait();
}

QStringList FakeStatusNotifierWatcher::items() const {
    QMutexLocker lock(&m_mutex);
    return m_items;
}

void FakeStatusNotifierWatcher::addItem(const QString& service) {
    QMutexLocker lock(&m_mutex);
    m_items.append(service);
}

void FakeStatusNotifierWatcher::run() {
    {
        // The connection is made on this thread so incoming calls are dispatched by this thread's
        // event loop.
        QDBusConnection connection =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
        WatcherObject watcher(*this);
        connection.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                  QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties);
        connection.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        // Released only after the name is requested, so the constructor returns once the watcher
        // is on the bus.
        m_ready.release();
        exec();
        connection.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }
    // The inner scope destroys the connection handle and the watcher object before the named
    // connection is dropped.
    QDBusConnection::disconnectFromBus(connectionName);
}

#include "fakestatusnotifierwatcher.moc"
