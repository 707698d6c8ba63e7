#include "platform/systemreachability.h"

namespace platform {

namespace {

// The backend is one per process. Asked for again after it failed to load, Qt searches
// its plugins again: with a monitor per subscription, that was half of a large library's load.
bool hasBackend() {
    static bool hasFailed = false;
    if (QNetworkInformation::instance())
        return true;
    if (hasFailed)
        return false;
    hasFailed = !QNetworkInformation::loadDefaultBackend();
    return !hasFailed;
}

} // namespace

SystemReachability::SystemReachability(QObject* parent) : Reachability(parent) {
    if (!hasBackend())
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
