#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

// A repeating timer on the main thread whose interval may be far longer than a
// QTimer holds (its int milliseconds end after about 24.8 days, 35,791 minutes):
// long intervals are waited out in slices against a monotonic deadline, so a long
// update rate never wraps into a short or negative one.
class RefreshTimer : public QObject {
    Q_OBJECT

  public:
    // Starts at once; the first firing comes one interval from now.
    RefreshTimer(double intervalSeconds, std::function<void()> onFire, QObject* parent = nullptr);

    [[nodiscard]] double intervalSeconds() const { return m_intervalSeconds; }
    // Milliseconds until the next firing; none when it lies beyond any clock.
    [[nodiscard]] std::optional<qint64> remainingMilliseconds() const;

    // Lets tests run minutes in milliseconds: the wall time of one interval second.
    static void setMillisecondsPerSecondForTesting(double milliseconds);

  private:
    void arm();
    void handleTimeout();

    double m_intervalSeconds;
    std::function<void()> m_onFire;
    QTimer m_slice;
    // None: the interval is too long to ever end.
    std::optional<std::chrono::steady_clock::time_point> m_nextFire;
};

// The refresh interval of an update rate in minutes: rate × 60 as a 64-bit product,
// through single precision like the library files' readers expect, and at least one
// minute. None when the product does not fit in 64 bits.
[[nodiscard]] std::optional<double> refreshIntervalSeconds(qint64 updateRateMinutes);
