#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <deque>
#include <functional>
#include <set>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QThread;

// The network managers of one thread and the turns of its transfers. Every session
// and icon search on the thread shares them, so the program runs a fixed few Qt network
// threads however many subscriptions it has. The managers, and the replies read from
// them, live on a network thread of the scheduler's own: Qt's network thread hands
// its bytes there, never to a busy owner thread. Turns are kept on the owner thread.
// At most `maximumTransfers` transfers
// (`maximumPerHost` to one scheme, host and port, Qt's own connection limit there)
// hold sockets at once; the others wait in the order they asked.
// Each manager has a Qt network thread of its own, which reads every response of its
// transfers; on a machine with cores to spare one alone bounds a start of thousands of
// transfers, so the first `spreadLanes()` managers share the transfers: each goes on the
// one with the fewest running that still has room for its host. The limits hold over
// all of them.
// A transfer still running after `slowTransferMs` stops counting against those
// limits, so a server that drips its feeds cannot hold every turn of its host: the
// next transfer to that host runs on a further manager (Qt's connections are per
// manager), made when first needed. Slow transfers together hold at most as many
// sockets again as the limit allows.
class NetworkScheduler : public QObject {
    Q_OBJECT

  public:
    static constexpr int defaultMaximumTransfers = 48;
    static constexpr int defaultMaximumPerHost = 6;
    static constexpr int defaultTransferTimeoutMs = 60 * 1000;
    static constexpr int defaultTransferDeadlineMs = 5 * 60 * 1000;
    static constexpr int defaultSlowTransferMs = 10 * 1000;
    // More managers than two cost more in hand-overs than their threads gain.
    static constexpr int maximumSpreadLanes = 2;

    using Turn = quint64;

    // Made on first use; the application's thread's ends as the application's
    // destructor begins.
    [[nodiscard]] static NetworkScheduler& forCurrentThread();
    ~NetworkScheduler() override;

    // The manager a running turn sends its request on; the first one for any other.
    // It lives on the network thread: use it only there.
    [[nodiscard]] QNetworkAccessManager& manager(Turn turn);
    // Moves `object`, which has no parent, to the network thread. It is deleted there by
    // dispose(object), or with the scheduler.
    void adopt(QObject* object);
    void dispose(QObject* object);

    // Calls `begin` on this thread once `url`'s host has a free turn: at once when
    // one is free, else from a later release(). The turn is held until released.
    // A turn still waiting after transferTimeoutMs() is withdrawn and `expire`, if
    // given, called instead.
    Turn request(const QUrl& url, std::function<void()> begin, std::function<void()> expire = {});
    // Ends a turn, or withdraws one still waiting. Unknown turns are ignored.
    void release(Turn turn);
    // Whether another transfer to `url`'s host waits for a turn.
    [[nodiscard]] bool hasWaiting(const QUrl& url) const;
    // No transfer runs or waits.
    [[nodiscard]] bool isIdle() const { return m_running.isEmpty() && m_waitingHost.isEmpty(); }

    // How long a transfer may wait for its turn, and then stay silent, before it
    // ends as timed out. Shared by every thread; tests shorten it.
    [[nodiscard]] static int transferTimeoutMs();
    static void setTransferTimeoutMs(int milliseconds);
    // How long a transfer may run once it has its turn, however steadily its bytes
    // come. Shared by every thread; tests shorten it.
    [[nodiscard]] static int transferDeadlineMs();
    static void setTransferDeadlineMs(int milliseconds);
    // After how long a running transfer counts as slow. Shared; tests shorten it.
    [[nodiscard]] static int slowTransferMs();
    static void setSlowTransferMs(int milliseconds);
    void setLimits(int maximumTransfers, int maximumPerHost);
    // How many managers share the transfers: two with four cores or more, else one.
    [[nodiscard]] static int defaultSpreadLanes();
    [[nodiscard]] int spreadLanes() const { return m_spreadLanes; }
    void setSpreadLanes(int lanes);

  private:
    explicit NetworkScheduler(QObject* parent);
    struct Waiting {
        Turn turn;
        std::function<void()> begin;
        std::function<void()> expire;
        qint64 expiresAt = 0;
    };
    struct Running {
        QString host;
        int lane = 0;
        bool isSlow = false;
        qint64 slowAt = 0;
    };
    // Times by turn, behind one timer: a library of thousands of transfers would
    // otherwise keep thousands of timers, and Qt walks them all on every event loop
    // pass. Armed for the earliest time only; a withdrawn one lets it fire for nothing.
    struct DueTimes {
        QTimer timer;
        qint64 armedFor = -1;
        std::set<std::pair<qint64, Turn>> due;
    };
    [[nodiscard]] qint64 now() const { return m_clock.elapsed(); }
    void arm(DueTimes& times);
    // The waiting turns and the running ones whose time has come, taken from `times`.
    [[nodiscard]] std::vector<Turn> takeDue(DueTimes& times);
    void expireWaiting();
    void markSlowTransfers();
    void withdrawWaiting(Turn turn);
    [[nodiscard]] static QString hostKey(const QUrl& url);
    // Keeps `host` in m_ready exactly while it has a waiting transfer and a free turn.
    void updateReady(const QString& host);
    void grantWaiting();
    void markSlow(Turn turn);
    // The first manager with a free connection to `host`, made when all are full.
    int laneFor(const QString& host);
    void addLane();
    [[nodiscard]] int slowCount() const { return int(m_running.size()) - m_activeCount; }

    QThread* m_networkThread = nullptr;
    // The shared lanes first, made with the first transfer; more only while slow
    // transfers fill the earlier ones. Each lives on the network thread and is deleted
    // there as it ends.
    std::vector<QNetworkAccessManager*> m_lanes;
    // Running transfers per lane, slow ones too; one entry per lane (addLane()).
    std::vector<int> m_laneLoad;
    int m_spreadLanes = defaultSpreadLanes();
    QSet<QObject*> m_adopted;
    int m_maximumTransfers = defaultMaximumTransfers;
    int m_maximumPerHost = defaultMaximumPerHost;
    Turn m_nextTurn = 1;
    QHash<Turn, Running> m_running;
    // Running transfers that are not slow, in all and per host.
    int m_activeCount = 0;
    QHash<QString, int> m_runningPerHost;
    // Every running transfer of a host, slow ones too, by lane.
    QHash<QString, std::vector<int>> m_perLane;
    QHash<Turn, QString> m_waitingHost;
    QHash<QString, std::deque<Waiting>> m_waitingPerHost;
    // Hosts that may start their first waiting transfer, by that transfer's turn, so
    // the oldest goes first and a full host costs nothing to skip.
    std::set<std::pair<Turn, QString>> m_ready;
    QHash<QString, Turn> m_readyTurn;
    bool m_isGranting = false;
    QElapsedTimer m_clock;
    DueTimes m_waitTimes;
    DueTimes m_slowTimes;
};
