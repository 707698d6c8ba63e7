#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <deque>
#include <functional>
#include <set>
#include <utility>

class QNetworkAccessManager;

// The network manager of one thread and the turns of its transfers. Every session and
// icon search on the thread shares it, so the program runs one Qt network thread
// however many subscriptions it has, and at most `maximumTransfers` transfers
// (`maximumPerHost` to one scheme, host and port, Qt's own connection limit there)
// hold sockets at once; the others wait in the order they asked.
class NetworkScheduler : public QObject {
    Q_OBJECT

  public:
    static constexpr int defaultMaximumTransfers = 48;
    static constexpr int defaultMaximumPerHost = 6;
    static constexpr int defaultTransferTimeoutMs = 60 * 1000;

    using Turn = quint64;

    // Made on first use; the application's thread's ends as the application's
    // destructor begins.
    [[nodiscard]] static NetworkScheduler& forCurrentThread();

    [[nodiscard]] QNetworkAccessManager& manager() { return *m_manager; }

    // Calls `begin` on this thread once `url`'s host has a free turn: at once when
    // one is free, else from a later release(). The turn is held until released.
    Turn request(const QUrl& url, std::function<void()> begin);
    // Ends a turn, or withdraws one still waiting. Unknown turns are ignored.
    void release(Turn turn);
    // Whether another transfer to `url`'s host waits for a turn.
    [[nodiscard]] bool hasWaiting(const QUrl& url) const;

    // How long a transfer may wait for its turn, and then stay silent, before it
    // ends as timed out. Shared by every thread; tests shorten it.
    [[nodiscard]] static int transferTimeoutMs();
    static void setTransferTimeoutMs(int milliseconds);
    void setLimits(int maximumTransfers, int maximumPerHost);

  private:
    explicit NetworkScheduler(QObject* parent);
    struct Waiting {
        Turn turn;
        std::function<void()> begin;
    };
    [[nodiscard]] static QString hostKey(const QUrl& url);
    // Keeps `host` in m_ready exactly while it has a waiting transfer and a free turn.
    void updateReady(const QString& host);
    void grantWaiting();

    QNetworkAccessManager* m_manager;
    int m_maximumTransfers = defaultMaximumTransfers;
    int m_maximumPerHost = defaultMaximumPerHost;
    Turn m_nextTurn = 1;
    QHash<Turn, QString> m_running;
    QHash<QString, int> m_runningPerHost;
    QHash<Turn, QString> m_waitingHost;
    QHash<QString, std::deque<Waiting>> m_waitingPerHost;
    // Hosts that may start their first waiting transfer, by that transfer's turn, so
    // the oldest goes first and a full host costs nothing to skip.
    std::set<std::pair<Turn, QString>> m_ready;
    QHash<QString, Turn> m_readyTurn;
    bool m_isGranting = false;
};
