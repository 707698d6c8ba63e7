#pragma once

#include "platform/reachability.h"

namespace testsupport {

// Reachability set by hand.
class FakeReachability : public platform::Reachability {
    Q_OBJECT
  public:
    explicit FakeReachability(bool isReachable = true, QObject* parent = nullptr)
        : Reachability(parent), m_isReachable(isReachable) {}

    [[nodiscard]] bool isReachable() const override { return m_isReachable; }

    // Sends reachabilityChanged every time, also with the value unchanged, as the
    // system may when only the kind of connection changes.
    void setReachable(bool isReachable) {
        m_isReachable = isReachable;
        emit reachabilityChanged(isReachable);
    }

  private:
    bool m_isReachable;
};

} // namespace testsupport
