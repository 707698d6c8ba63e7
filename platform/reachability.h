#pragma once

#include <QObject>

namespace platform {

// Whether the network can be reached. Lives on the main thread and signals there.
// reachabilityChanged is sent whenever the system reports a change of the network,
// so the same value may come twice in a row.
class Reachability : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    [[nodiscard]] virtual bool isReachable() const = 0;

  signals:
    void reachabilityChanged(bool isReachable);
};

} // namespace platform
