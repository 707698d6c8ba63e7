#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <map>
#include <optional>

class RefreshClock;

// A repeating timer on the main thread whose interval may be far longer than a
// QTimer holds (its int milliseconds end after about 24.8 days, 35,791 minutes):
// long intervals are waited out in slices against a monotonic deadline, so a long
// update rate never wraps into a short or negative one.
//
// Every refresh timer waits on one shared clock: Qt keeps its timers in a list it
// walks on every timer start and stop, so thousands of subscriptions each with a
// QTimer of their own would make every other timer of the main thread slow. Timers
// due together fire a few per turn of the event loop.
class RefreshTimer : public QObject {
    Q_OBJECT

  public:
    using Deadline = std::chrono::steady_clock::time_point;

    // Starts at once; the first firing comes one interval from now.
    RefreshTimer(double intervalSeconds, std::function<void()> onFire, QObject* parent = nullptr);
    ~RefreshTimer() override;

    [[nodiscard]] double intervalSeconds() const { return m_intervalSeconds; }
    // Milliseconds until the next firing; none when it lies beyond any clock.
    [[nodiscard]] std::optional<qint64> remainingMilliseconds() const;

    // Lets tests run minutes in milliseconds: the wall time of one interval second.
    static void setMillisecondsPerSecondForTesting(double milliseconds);

  private:
    friend class RefreshClock;
    // Moves the deadline past `now` on the original schedule and returns the call to make.
    std::function<void()> advance(Deadline now);

    double m_intervalSeconds;
    std::function<void()> m_onFire;
    // None: the interval is too long to ever end.
    std::optional<Deadline> m_nextFire;
    // Where the clock keeps this timer (valid while m_clock holds it).
    std::multimap<Deadline, RefreshTimer*>::iterator m_entry;
    RefreshClock* m_clock = nullptr;
};

// The refresh interval of an update rate in minutes: rate × 60 as a 64-bit product,
// through single precision like the library files' readers expect, and at least one
// minute. None when the product does not fit in 64 bits.
[[nodiscard]] std::optional<double> refreshIntervalSeconds(qint64 updateRateMinutes);
