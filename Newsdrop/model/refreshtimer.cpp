#include "model/refreshtimer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/mainqueue.h"

namespace {

double millisecondsPerSecond = 1000.0;

// QTimer takes int milliseconds; one day per slice stays well inside.
constexpr qint64 maxSliceMilliseconds = 24LL * 60 * 60 * 1000;
// Beyond this a deadline would overflow the clock: such a timer never fires.
constexpr double maxIntervalMilliseconds = 1e15;
// Subscriptions started together come due together; a turn of the event loop starts
// this many refreshes, like the first fetches at start.
constexpr int firingsPerTurn = 16;

} // namespace

// The one Qt timer behind every RefreshTimer, armed for the earliest deadline. It
// belongs to the application object and goes with it; timers still waiting then
// simply never fire, as their own Qt timers would not have.
class RefreshClock : public QObject {
  public:
    static RefreshClock& shared() {
        static QPointer<RefreshClock> clock;
        if (!clock)
            clock = new RefreshClock(QCoreApplication::instance());
        return *clock;
    }

    ~RefreshClock() override {
        for (auto& [deadline, timer] : m_due)
            timer->m_clock = nullptr;
    }

    void add(RefreshTimer& timer) {
        timer.m_entry = m_due.emplace_hint(m_due.end(), *timer.m_nextFire, &timer);
        timer.m_clock = this;
        if (timer.m_entry == m_due.begin())
            arm(false);
    }

    // An earlier deadline left behind only wakes the clock once for nothing.
    void remove(RefreshTimer& timer) {
        m_due.erase(timer.m_entry);
        timer.m_clock = nullptr;
    }

  private:
    explicit RefreshClock(QObject* parent) : QObject(parent) {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { fireDue(); });
    }

    void arm(bool sliceFull) {
        if (m_due.empty()) {
            m_timer.stop();
            return;
        }
        const auto remaining = m_due.begin()->first - std::chrono::steady_clock::now();
        // Rounded up: a wake-up a fraction early would find nothing due.
        const qint64 milliseconds = std::chrono::ceil<std::chrono::milliseconds>(remaining).count();
        if (sliceFull && milliseconds <= 0) {
            m_timer.start(0);
            return;
        }
        m_timer.start(static_cast<int>(std::clamp<qint64>(milliseconds, 0, maxSliceMilliseconds)));
    }

    void fireDue() {
        int fired = 0;
        while (fired < firingsPerTurn && !m_due.empty()) {
            const auto now = std::chrono::steady_clock::now();
            const auto first = m_due.begin();
            if (first->first > now)
                break;
            RefreshTimer& timer = *first->second;
            remove(timer);
            const auto onFire = timer.advance(now);
            add(timer);
            ++fired;
            // Last: the call may end any timer's life, this one's too.
            onFire();
        }
        arm(fired == firingsPerTurn);
    }

    std::multimap<RefreshTimer::Deadline, RefreshTimer*> m_due;
    QTimer m_timer;
};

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
    platform::assertMainThread();
    const double intervalMs = intervalSeconds * millisecondsPerSecond;
    if (std::isfinite(intervalMs) && intervalMs < maxIntervalMilliseconds) {
        m_nextFire = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<qint64>(std::max(intervalMs, 1.0)));
        RefreshClock::shared().add(*this);
    }
}

RefreshTimer::~RefreshTimer() {
    if (m_clock)
        m_clock->remove(*this);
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

std::function<void()> RefreshTimer::advance(Deadline now) {
    // Like a repeating timer that missed firings while the machine slept: fire
    // once, and keep to the original schedule.
    const auto interval = std::chrono::milliseconds(
        static_cast<qint64>(std::max(m_intervalSeconds * millisecondsPerSecond, 1.0)));
    const auto missed = (now - *m_nextFire) / interval;
    *m_nextFire += interval * (missed + 1);
    // A copy: the call may end this timer's life.
    return m_onFire;
}
