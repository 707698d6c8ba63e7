#include "model/refreshtimer.h"

#include <cmath>
#include <limits>

namespace {

double millisecondsPerSecond = 1000.0;

// QTimer takes int milliseconds; one day per slice stays well inside.
constexpr qint64 maxSliceMilliseconds = 24LL * 60 * 60 * 1000;
// Beyond this a deadline would overflow the clock: such a timer never fires.
constexpr double maxIntervalMilliseconds = 1e15;

} // namespace

std::optional<double> refreshIntervalSeconds(qint64 updateRateMinutes) {
    qint64 product = 0;
    if (__builtin_mul_overflow(updateRateMinutes, qint64{60}, &product))
        return std::nullopt;
    // A rate of zero or below only comes from an edited file; a minute keeps such
    // a subscription from hammering its server.
    const double seconds = static_cast<double>(static_cast<float>(product));
    return std::max(seconds, 60.0);
}

RefreshTimer::RefreshTimer(double intervalSeconds, std::function<void()> onFire, QObject* parent)
    : QObject(parent), m_intervalSeconds(intervalSeconds), m_onFire(std::move(onFire)) {
    m_slice.setSingleShot(true);
    m_slice.setTimerType(Qt::PreciseTimer);
    connect(&m_slice, &QTimer::timeout, this, &RefreshTimer::handleTimeout);
    const double intervalMs = intervalSeconds * millisecondsPerSecond;
    if (std::isfinite(intervalMs) && intervalMs < maxIntervalMilliseconds) {
        m_nextFire = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<qint64>(std::max(intervalMs, 1.0)));
    }
    arm();
}

void RefreshTimer::setMillisecondsPerSecondForTesting(double milliseconds) {
    millisecondsPerSecond = milliseconds;
}

std::optional<qint64> RefreshTimer::remainingMilliseconds() const {
    if (!m_nextFire)
        return std::nullopt;
    const auto remaining = *m_nextFire - std::chrono::steady_clock::now();
    return std::max<qint64>(0, std::chrono::duration_cast<std::chrono::milliseconds>(remaining).count());
}

void RefreshTimer::arm() {
    const auto remaining = remainingMilliseconds();
    if (!remaining)
        return;
    m_slice.start(static_cast<int>(std::min(*remaining, maxSliceMilliseconds)));
}

void RefreshTimer::handleTimeout() {
    if (!m_nextFire)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now < *m_nextFire) {
        arm();
        return;
    }
    // Like a repeating timer that missed firings while the machine slept: fire
    // once, and keep to the original schedule.
    const auto interval = std::chrono::milliseconds(
        static_cast<qint64>(std::max(m_intervalSeconds * millisecondsPerSecond, 1.0)));
    const auto missed = (now - *m_nextFire) / interval;
    *m_nextFire += interval * (missed + 1);
    arm();
    // A copy, and last: the callback may end this timer's life.
    const auto onFire = m_onFire;
    onFire();
}
