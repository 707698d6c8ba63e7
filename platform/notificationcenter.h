#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

class QObject;

namespace platform {

struct Notification {
    QString name;
    const void* object = nullptr; // the poster's identity; never dereferenced here
    QVariantMap userInfo;
};

// Named notifications delivered synchronously to observers in registration order.
// Main thread only: post, add and remove on the thread of the application's event
// loop. An observer may remove itself or others while a notification is being
// delivered; a removed observer is not called again, even by the delivery under
// way. Observers added during a delivery first hear the next post.
class NotificationCenter {
    struct Registry;

  public:
    using Handler = std::function<void(const Notification&)>;

    // Keeps one observer registered while it lives; destroying or resetting it
    // removes the observer. Safe to outlive the centre.
    class Observation {
      public:
        Observation() = default;
        ~Observation();
        Observation(Observation&& other) noexcept;
        Observation& operator=(Observation&& other) noexcept;
        Observation(const Observation&) = delete;
        Observation& operator=(const Observation&) = delete;

        void reset();
        [[nodiscard]] bool isActive() const;

      private:
        friend class NotificationCenter;
        Observation(std::weak_ptr<Registry> registry, quint64 id);
        std::weak_ptr<Registry> m_registry;
        quint64 m_id = 0;
    };

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The process-wide centre the program's parts talk through.
    static NotificationCenter& defaultCenter();

    // Observes `name` posted with `object`; a null `object` observes every poster.
    [[nodiscard]] Observation addObserver(const QString& name, const void* object, Handler handler);

    // The same, registered for as long as `context` lives: once `context` is
    // destroyed the handler is never called. removeObservers(context) ends it earlier.
    void addObserver(const QString& name, const void* object, const QObject* context, Handler handler);
    void removeObservers(const QObject* context);

    void post(const QString& name, const void* object = nullptr, const QVariantMap& userInfo = {});

  private:
    quint64 add(const QString& name, const void* object, const QObject* context, Handler handler);
    std::shared_ptr<Registry> m_registry;
};

} // namespace platform
