/*
 * Admits network transfers by turn, under a limit on active transfers overall and a limit per
 * host. Each host keeps a FIFO queue of waiting requests, and m_ready holds the head turn of every
 * host below its limit; grantWaiting starts transfers from its first entry. A granted turn gets a
 * lane, one QNetworkAccessManager on the shared network thread, spread across hosts. After
 * slowTransferMs a running turn is marked slow and stops counting against the limits, with at most
 * twice the overall limit running in all. A waiting turn that has an expire callback is dropped
 * after transferTimeoutMs. Callers release every turn they request; each thread has its own
 * scheduler.
 */
#include "VellumParser/networkscheduler.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <memory>

#include "platform/threadhandoff.h"

namespace {
// These values are shared by every scheduler on every thread. They are read when a request or
// grant happens, so a change affects only later turns.
std::atomic<int> transferTimeout{NetworkScheduler::defaultTransferTimeoutMs};
std::atomic<int> transferDeadline{NetworkScheduler::defaultTransferDeadlineMs};
std::atomic<int> slowTransfer{NetworkScheduler::defaultSlowTransferMs};

// Made here and moved before any use, so every object Qt makes for it belongs to the
// network thread.
QNetworkAccessManager* makeManager(QThread* thread) {
    auto* manager = new QNetworkAccessManager;
    // Qt does not follow redirects here; each reply reports them to its caller.
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    manager->moveToThread(thread);
    // The manager is deleted by the network thread's loop when that thread finishes, so its
    // sockets are never touched from another thread.
    QObject::connect(thread, &QThread::finished, manager, &QObject::deleteLater);
    return manager;
}

// Touched only on the application's thread.
QPointer<NetworkScheduler> applicationScheduler;

// Runs first thing in the application's destructor. The manager's network thread
// hands its socket events to the application; ended later, as the application's
// child, that thread may still be dispatching one once the application is gone.
void deleteApplicationScheduler() {
    // data() is null when the scheduler is already gone, and deleting null does nothing.
    delete applicationScheduler.data();
}
} // namespace

NetworkScheduler& NetworkScheduler::forCurrentThread() {
    // The application's thread's scheduler ends while the application still
    // exists, so the manager and its network thread end before Qt does; other
    // threads own theirs.
    thread_local QPointer<NetworkScheduler> scheduler;
    // On other threads the scheduler is owned here and destroyed when the thread exits.
    thread_local std::unique_ptr<NetworkScheduler> owned;
    if (!scheduler) {
        QCoreApplication* application = QCoreApplication::instance();
        if (application && application->thread() == QThread::currentThread()) {
            // The scheduler is parented to the application and deleted by the post routine. The
            // QPointer turns null once it is deleted, so forCurrentThread would make a new one.
            scheduler = new NetworkScheduler(application);
            applicationScheduler = scheduler;
            qAddPostRoutine(deleteApplicationScheduler);
        } else {
            owned.reset(new NetworkScheduler(nullptr));
            scheduler = owned.get();
        }
    }
    return *scheduler;
}

NetworkScheduler::NetworkScheduler(QObject* parent) : QObject(parent), m_networkThread(new QThread) {
    m_networkThread->setObjectName(QStringLiteral("Newsdrop network"));
    m_networkThread->start();
    // Lane 0 exists from construction, so m_lanes.front() and manager()'s fallback are always
    // valid.
    addLane();
    m_clock.start();
    for (DueTimes* times : {&m_waitTimes, &m_slowTimes})
        times->timer.setSingleShot(true);
    connect(&m_waitTimes.timer, &QTimer::timeout, this, &NetworkScheduler::expireWaiting);
    connect(&m_slowTimes.timer, &QTimer::timeout, this, &NetworkScheduler::markSlowTransfers);
}

NetworkScheduler::~NetworkScheduler() {
    // The readers first, aborting their replies, then (as the thread finishes) the
    // managers: all on the network thread, so no timer or socket is touched from here.
    QMetaObject::invokeMethod(
        m_lanes.front(),
        platform::handoff::PostedCall([adopted = std::exchange(m_adopted, {})] { qDeleteAll(adopted); }),
        Qt::BlockingQueuedConnection);
    m_networkThread->quit();
    m_networkThread->wait();
    delete m_networkThread;
}

void NetworkScheduler::adopt(QObject* object) {
    // Once moved, the object is used on the network thread, and it is deleted only by dispose or
    // by the destructor.
    object->moveToThread(m_networkThread);
    m_adopted.insert(object);
}

void NetworkScheduler::dispose(QObject* object) {
    // Through a queued call, not deleteLater(), so what this thread wrote into the
    // object is ordered before its deletion there.
    if (m_adopted.remove(object))
        QMetaObject::invokeMethod(m_lanes.front(), platform::handoff::PostedCall([object] { delete object; }),
                                  Qt::QueuedConnection);
}

QNetworkAccessManager& NetworkScheduler::manager(Turn turn) {
    const auto running = m_running.constFind(turn);
    // A turn that is not running (waiting, released or unknown) gets lane 0.
    return *m_lanes[running == m_running.cend() ? 0 : size_t(running->lane)];
}

int NetworkScheduler::transferTimeoutMs() {
    return transferTimeout.load();
}

void NetworkScheduler::setTransferTimeoutMs(int milliseconds) {
    transferTimeout.store(milliseconds);
}

int NetworkScheduler::transferDeadlineMs() {
    return transferDeadline.load();
}

void NetworkScheduler::setTransferDeadlineMs(int milliseconds) {
    transferDeadline.store(milliseconds);
}

int NetworkScheduler::slowTransferMs() {
    return slowTransfer.load();
}

void NetworkScheduler::setSlowTransferMs(int milliseconds) {
    slowTransfer.store(milliseconds);
}

void NetworkScheduler::setLimits(int maximumTransfers, int maximumPerHost) {
    // Each limit is at least 1. A raised limit can make queued hosts admissible, so every waiting
    // host is re-checked and grants are run.
    m_maximumTransfers = qMax(1, maximumTransfers);
    m_maximumPerHost = qMax(1, maximumPerHost);
    for (const QString& host : m_waitingPerHost.keys())
        updateReady(host);
    grantWaiting();
}

int NetworkScheduler::defaultSpreadLanes() {
    // Half the cores, for example 8 cores give 4 lanes, bounded between 1 and maximumSpreadLanes.
    return std::clamp(QThread::idealThreadCount() / 2, 1, maximumSpreadLanes);
}

void NetworkScheduler::setSpreadLanes(int lanes) {
    // Applies from the next laneFor; lanes that already exist are never removed.
    m_spreadLanes = std::clamp(lanes, 1, maximumSpreadLanes);
}

QString NetworkScheduler::hostKey(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    const int port = url.port(scheme == QLatin1String("https") ? 443 : 80);
    return scheme + QLatin1String("://") + url.host().toLower() + QLatin1Char(':') + QString::number(port);
}

NetworkScheduler::Turn NetworkScheduler::request(const QUrl& url, std::function<void()> begin,
                                                 std::function<void()> expire) {
    const Turn turn = m_nextTurn++;
    const QString host = hostKey(url);
    // The wait is measured from this request with the transfer timeout, not the deadline.
    const qint64 expiresAt = now() + transferTimeoutMs();
    // Without an expire callback, a waiting turn never times out.
    if (expire)
        m_waitTimes.due.insert({expiresAt, turn});
    m_waitingHost.insert(turn, host);
    m_waitingPerHost[host].push_back({turn, std::move(begin), std::move(expire), expiresAt});
    updateReady(host);
    // The grant may run begin for this very turn before request returns, so begin must not depend
    // on the returned turn having been stored.
    grantWaiting();
    arm(m_waitTimes);
    return turn;
}

void NetworkScheduler::release(Turn turn) {
    // Handles both running and waiting turns; an unknown turn is ignored.
    if (const auto running = m_running.constFind(turn); running != m_running.cend()) {
        // A copy: the entry is erased next.
        const Running ended = *running; // NOLINT(performance-unnecessary-copy-initialization)
        m_running.erase(running);
        // A slow transfer already gave back its active and per-host counts in markSlow, so only
        // its lane counts are undone here.
        if (!ended.isSlow) {
            m_slowTimes.due.erase({ended.slowAt, turn});
            --m_activeCount;
            if (--m_runningPerHost[ended.host] <= 0)
                m_runningPerHost.remove(ended.host);
        }
        std::vector<int>& lanes = m_perLane[ended.host];
        --lanes[size_t(ended.lane)];
        --m_laneLoad[size_t(ended.lane)];
        // A host's lane counts are dropped once none of them is in use.
        if (std::all_of(lanes.begin(), lanes.end(), [](int count) { return count == 0; }))
            m_perLane.remove(ended.host);
        updateReady(ended.host);
        grantWaiting();
        return;
    }
    withdrawWaiting(turn);
}

void NetworkScheduler::withdrawWaiting(Turn turn) {
    const auto waiting = m_waitingHost.constFind(turn);
    if (waiting == m_waitingHost.cend())
        return;
    // A copy: the entry is erased next.
    const QString host = *waiting; // NOLINT(performance-unnecessary-copy-initialization)
    m_waitingHost.erase(waiting);
    std::deque<Waiting>& queue = m_waitingPerHost[host];
    // Linear search of the host's queue; at most one entry has this turn.
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (it->turn == turn) {
            m_waitTimes.due.erase({it->expiresAt, turn});
            queue.erase(it);
            break;
        }
    }
    if (queue.empty())
        m_waitingPerHost.remove(host);
    // Withdrawing the head changes which of the host's turns is ready, so the ready entry is
    // rebuilt.
    updateReady(host);
}

void NetworkScheduler::arm(DueTimes& times) {
    if (times.due.empty())
        return;
    const qint64 first = times.due.begin()->first;
    // When the timer is set for the same or an earlier time, it will fire and rearm itself. For
    // example, armed for 5000 with a new due time of 3000, it is restarted; with 7000 it is left
    // alone.
    if (times.timer.isActive() && times.armedFor <= first)
        return;
    times.armedFor = first;
    // A due time already past starts a zero-length timer.
    times.timer.start(int(qMax<qint64>(0, first - now())));
}

std::vector<NetworkScheduler::Turn> NetworkScheduler::takeDue(DueTimes& times) {
    const qint64 reached = now();
    std::vector<Turn> due;
    // Every entry at or before now is taken, in due-time order.
    while (!times.due.empty() && times.due.begin()->first <= reached) {
        due.push_back(times.due.begin()->second);
        times.due.erase(times.due.begin());
    }
    return due;
}

void NetworkScheduler::expireWaiting() {
    std::vector<std::function<void()>> expired;
    for (const Turn turn : takeDue(m_waitTimes)) {
        const auto waiting = m_waitingHost.constFind(turn);
        // Skips turns that are no longer waiting.
        if (waiting == m_waitingHost.cend())
            continue;
        // The callback is moved out before withdrawWaiting erases the entry.
        for (Waiting& entry : m_waitingPerHost[*waiting])
            if (entry.turn == turn)
                expired.push_back(std::move(entry.expire));
        withdrawWaiting(turn);
    }
    // Withdrawn first: an expiry may request or release turns.
    for (const std::function<void()>& expire : expired)
        expire();
    arm(m_waitTimes);
}

void NetworkScheduler::markSlowTransfers() {
    for (const Turn turn : takeDue(m_slowTimes))
        markSlow(turn);
    arm(m_slowTimes);
}

bool NetworkScheduler::hasWaiting(const QUrl& url) const {
    return m_waitingPerHost.contains(hostKey(url));
}

void NetworkScheduler::updateReady(const QString& host) {
    // The host's ready entry is rebuilt from scratch each time, so stale head turns never remain.
    if (const auto ready = m_readyTurn.constFind(host); ready != m_readyTurn.cend()) {
        m_ready.erase({*ready, host});
        m_readyTurn.erase(ready);
    }
    const auto queue = m_waitingPerHost.constFind(host);
    // A host at its limit is not ready. Slow transfers are not counted in m_runningPerHost.
    if (queue == m_waitingPerHost.cend() || queue->empty() ||
        m_runningPerHost.value(host) >= m_maximumPerHost)
        return;
    const Turn first = queue->front().turn;
    m_ready.insert({first, host});
    m_readyTurn.insert(host, first);
}

void NetworkScheduler::grantWaiting() {
    // A begin may request or release turns; the loop picks those up.
    if (m_isGranting)
        return;
    m_isGranting = true;
    while (!m_ready.empty() && m_activeCount < m_maximumTransfers &&
           m_running.size() < 2 * qsizetype(m_maximumTransfers)) {
        const QString host = m_ready.begin()->second;
        std::deque<Waiting>& queue = m_waitingPerHost[host];
        Waiting next = std::move(queue.front());
        queue.pop_front();
        if (queue.empty())
            m_waitingPerHost.remove(host);
        m_waitingHost.remove(next.turn);
        const int lane = laneFor(host);
        // Once granted, the turn no longer waits, so its wait timeout is dropped.
        m_waitTimes.due.erase({next.expiresAt, next.turn});
        const qint64 slowAt = now() + slowTransferMs();
        m_running.insert(next.turn, Running{host, lane, false, slowAt});
        m_slowTimes.due.insert({slowAt, next.turn});
        ++m_activeCount;
        ++m_runningPerHost[host];
        ++m_perLane[host][size_t(lane)];
        ++m_laneLoad[size_t(lane)];
        // The host's next queued turn, if any, becomes the ready one.
        updateReady(host);
        arm(m_slowTimes);
        // begin runs last, after the bookkeeping, so manager(turn) inside it already returns the
        // assigned lane.
        next.begin();
    }
    m_isGranting = false;
}

int NetworkScheduler::laneFor(const QString& host) {
    // Lanes are made lazily, up to the spread count.
    while (m_lanes.size() < size_t(m_spreadLanes))
        addLane();
    std::vector<int>& lanes = m_perLane[host];
    lanes.resize(m_lanes.size(), 0);
    int shared = -1;
    // Among the spread lanes where this host is below its limit, the least loaded wins, with ties
    // going to the lower index. For example, loads [3,1,1] with this host full on lane 2 give lane
    // 1.
    for (int lane = 0; lane < m_spreadLanes; ++lane) {
        if (lanes[size_t(lane)] < m_maximumPerHost &&
            (shared < 0 || m_laneLoad[size_t(lane)] < m_laneLoad[size_t(shared)]))
            shared = lane;
    }
    if (shared >= 0)
        return shared;
    // When every spread lane is full for the host, the first extra lane with room is used.
    for (size_t lane = size_t(m_spreadLanes); lane < lanes.size(); ++lane)
        if (lanes[lane] < m_maximumPerHost)
            return int(lane);
    // Otherwise a new lane is added; lanes are never removed. Other hosts' vectors grow on their
    // next laneFor.
    addLane();
    lanes.push_back(0);
    return int(m_lanes.size() - 1);
}

void NetworkScheduler::addLane() {
    m_lanes.push_back(makeManager(m_networkThread));
    m_laneLoad.push_back(0);
}

void NetworkScheduler::markSlow(Turn turn) {
    const auto running = m_running.find(turn);
    if (running == m_running.end() || running->isSlow)
        return;
    running->isSlow = true;
    // A slow transfer stays in m_running and keeps its lane, but no longer counts toward the
    // overall or per-host limit, so another turn for the same host may start.
    --m_activeCount;
    const QString host = running->host;
    if (--m_runningPerHost[host] <= 0)
        m_runningPerHost.remove(host);
    updateReady(host);
    grantWaiting();
}
