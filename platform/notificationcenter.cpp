/*
 * Keeps observers in a shared registry keyed by increasing ids and delivers posts to them
 * synchronously. Observation handles and context-bound entries hold only weak pointers to that
 * registry, so removing an observer after the centre is gone does nothing. post collects the
 * matching ids first and looks each one up again before calling it, so handlers can add or remove
 * observers during delivery without breaking the loop.
 */
#include "platform/notificationcenter.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <map>
#include <utility>
#include <vector>

#include "platform/mainqueue.h"

namespace platform {

// Shared by the centre, the Observation handles and the destroyed-signal lambdas; its lifetime
// lets those outlive the centre.
struct NotificationCenter::Registry {
    struct Entry {
        QString name;
        const void* object = nullptr;
        // Tells an entry that never had a context from one whose context was destroyed, since both
        // leave context null.
        bool hasContext = false;
        QPointer<QObject> context;
        std::shared_ptr<const Handler> handler;
    };
    std::map<quint64, Entry> entries; // ids grow, so map order is registration order
    // Starts at 1, so id 0 can mean a handle that holds no observer.
    quint64 nextId = 1;

    void remove(quint64 id) { entries.erase(id); }
};

NotificationCenter::Observation::Observation(std::weak_ptr<Registry> registry, quint64 id)
    : m_registry(std::move(registry)), m_id(id) {}

NotificationCenter::Observation::~Observation() {
    reset();
}

// The moved-from handle keeps no registry and id 0, so its destructor removes nothing.
NotificationCenter::Observation::Observation(Observation&& other) noexcept
    : m_registry(std::move(other.m_registry)), m_id(std::exchange(other.m_id, 0)) {}

NotificationCenter::Observation& NotificationCenter::Observation::operator=(Observation&& other) noexcept {
    if (this != &other) {
        // The observer this handle held is removed before it takes over the other's.
        reset();
        m_registry = std::move(other.m_registry);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void NotificationCenter::Observation::reset() {
    // Removing id 0 erases nothing, so resetting an empty or moved-from handle does nothing.
    if (auto registry = m_registry.lock())
        registry->remove(m_id);
    m_registry.reset();
    m_id = 0;
}

bool NotificationCenter::Observation::isActive() const {
    auto registry = m_registry.lock();
    // False after reset, for a moved-from handle, or once the centre's registry is gone.
    return registry && registry->entries.count(m_id) != 0;
}

NotificationCenter::NotificationCenter() : m_registry(std::make_shared<Registry>()) {}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
    // A function-local static, built on first use.
    static NotificationCenter center;
    return center;
}

NotificationCenter::Observation NotificationCenter::addObserver(const QString& name, const void* object,
                                                                Handler handler) {
    // With no context, the entry lives until the returned Observation is destroyed or reset.
    return Observation(m_registry, add(name, object, nullptr, std::move(handler)));
}

void NotificationCenter::addObserver(const QString& name, const void* object, const QObject* context,
                                     Handler handler) {
    Q_ASSERT(context);
    const quint64 id = add(name, object, context, std::move(handler));
    std::weak_ptr<Registry> weakRegistry = m_registry;
    // The lambda holds only a weak registry pointer and the id, so it does nothing if the centre
    // went first.
    QObject::connect(context, &QObject::destroyed, [weakRegistry, id] {
        if (auto registry = weakRegistry.lock())
            registry->remove(id);
    });
}

quint64 NotificationCenter::add(const QString& name, const void* object, const QObject* context,
                                Handler handler) {
    assertMainThread();
    const quint64 id = m_registry->nextId++;
    // QPointer needs a non-const pointer; here it is only compared and tested, to notice
    // destruction.
    Registry::Entry entry{name, object, context != nullptr, QPointer<QObject>(const_cast<QObject*>(context)),
                          std::make_shared<const Handler>(std::move(handler))};
    m_registry->entries.emplace(id, std::move(entry));
    return id;
}

void NotificationCenter::removeObservers(const QObject* context) {
    assertMainThread();
    if (!context)
        return;
    std::erase_if(m_registry->entries, [context](const auto& idAndEntry) {
        // Entries added without a context have hasContext false and are never removed here.
        return idAndEntry.second.hasContext && idAndEntry.second.context == context;
    });
}

void NotificationCenter::post(const QString& name, const void* object, const QVariantMap& userInfo) {
    assertMainThread();
    const Notification notification{name, object, userInfo};
    // Ids first, looked up again before each call: handlers may add or remove observers.
    std::vector<quint64> matching;
    // Example: an observer of "x" with a null object matches every poster of "x"; one with object
    // p matches only posts carrying p.
    for (const auto& [id, entry] : m_registry->entries)
        if (entry.name == name && (!entry.object || entry.object == object))
            matching.push_back(id);

    // Holding the registry keeps delivery sound even if a handler destroys this centre.
    const std::shared_ptr<Registry> registry = m_registry;
    for (const quint64 id : matching) {
        const auto found = registry->entries.find(id);
        if (found == registry->entries.end())
            continue;
        // An entry whose context has been destroyed but is still listed is skipped, not called.
        if (found->second.hasContext && !found->second.context)
            continue;
        // A copy, so a handler that removes itself does not destroy the function it runs in.
        const std::shared_ptr<const Handler> handler = found->second.handler;
        (*handler)(notification);
    }
}

} // namespace platform
