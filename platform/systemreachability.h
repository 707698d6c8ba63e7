#pragma once

#include "platform/reachability.h"

#include <QNetworkInformation>

namespace platform {

// Reachability from QNetworkInformation's default backend. Without a backend, or
// while the backend does not know, the network counts as reachable: a fetch then
// fails on its own instead of waiting for a signal that never comes.
// Create on the main thread.
class SystemReachability : public Reachability {
    Q_OBJECT
  public:
    explicit SystemReachability(QObject* parent = nullptr);
    [[nodiscard]] bool isReachable() const override;

    [[nodiscard]] static bool isReachableFor(QNetworkInformation::Reachability reachability);
};

} // namespace platform
