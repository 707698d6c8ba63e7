#include "platform/systemreachability.h"

namespace platform {

SystemReachability::SystemReachability(QObject* parent) : Reachability(parent) {
    // The backend is one per process; loading it again is a cheap no-op.
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        return;
    connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                emit reachabilityChanged(isReachableFor(reachability));
            });
}

bool SystemReachability::isReachable() const {
    const QNetworkInformation* information = QNetworkInformation::instance();
    return !information || isReachableFor(information->reachability());
}

bool SystemReachability::isReachableFor(QNetworkInformation::Reachability reachability) {
    // Local and Site still reach feeds on the local network.
    return reachability != QNetworkInformation::Reachability::Disconnected;
}

} // namespace platform
