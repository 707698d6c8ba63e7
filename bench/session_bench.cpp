// Refreshing many subscriptions at once: N sessions, each fetching a 50-entry RSS feed
// from a loopback server, all started together. Reports wall time, the process's CPU
// time (the server thread's share included) and the peak resident memory.
#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <atomic>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

#include "benchinputs.h"
#include "VellumParser/vellumsession.h"
#include "VellumParser/vellumsessiondelegate.h"
#include "support/quietsessiondelegate.h"

namespace {

// Answers every request on a connection with the same feed, keeping the connection open.
class FeedServer : public QTcpServer {
  public:
    explicit FeedServer(QByteArray body) : m_body(std::move(body)) {}

  protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            qsizetype end;
            while ((end = buffer->indexOf("\r\n\r\n")) >= 0) {
                buffer->remove(0, end + 4);
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\nContent-Length: " +
                              QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
            }
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

  private:
    QByteArray m_body;
};

// The server runs on a thread of its own so the main thread's loop serves only the sessions.
class ServerThread {
  public:
    ServerThread() {
        m_thread.start();
        auto* server = new FeedServer(benchinputs::rssFeed(50));
        server->moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            server,
            [this, server] {
                server->listen(QHostAddress::LocalHost);
                m_port = server->serverPort();
            },
            Qt::BlockingQueuedConnection);
        m_server = server;
    }
    ~ServerThread() {
        QMetaObject::invokeMethod(
            m_server, [server = m_server] { delete server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    [[nodiscard]] QUrl url(int index) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/feed/%2.xml").arg(m_port).arg(index));
    }

  private:
    QThread m_thread;
    FeedServer* m_server = nullptr;
    quint16 m_port = 0;
};

class CountingDelegate : public testsupport::QuietSessionDelegate {
  public:
    std::atomic<int> finished{0};
    std::atomic<int> failed{0};
    void sessionDidFinishParsing(VellumSession&) override { ++finished; }
    void sessionDidFail(VellumSession&, const VellumSessionError&) override { ++failed; }
};

void runUntil(const CountingDelegate& delegate, int outcomes) {
    benchinputs::runEventsUntil([&] { return delegate.finished + delegate.failed >= outcomes; });
}

// refresh: the sessions fetched once before, so each parse merges into a feed of 50
// entries. first: new sessions, their first fetch, creation included.
void sessionFetch(benchmark::State& state, bool isRefresh) {
    benchinputs::ensureCoreApplication();
    const int sessionCount = static_cast<int>(state.range(0));
    ServerThread server;
    auto delegate = std::make_shared<CountingDelegate>();
    std::vector<std::shared_ptr<VellumSession>> sessions;
    const auto makeSessions = [&] {
        sessions.clear();
        for (int i = 0; i < sessionCount; ++i) {
            sessions.push_back(VellumSession::create(server.url(i)));
            sessions.back()->setDelegate(delegate);
        }
    };
    if (isRefresh) {
        makeSessions();
        for (const auto& session : sessions)
            session->start();
        runUntil(*delegate, sessionCount);
    }
    for (auto _ : state) {
        delegate->finished = 0;
        delegate->failed = 0;
        if (!isRefresh)
            makeSessions();
        for (const auto& session : sessions)
            session->start();
        runUntil(*delegate, sessionCount);
    }
    if (delegate->failed > 0)
        state.SkipWithError("some fetches failed");
    state.counters["sessions"] = sessionCount;
    state.counters["peak_rss_MiB"] = benchinputs::processStatusValue("self", "VmHWM:") / 1024.0;
    sessions.clear();
    QCoreApplication::processEvents();
}

} // namespace

BENCHMARK_CAPTURE(sessionFetch, refresh, true)
    ->Name("session/refresh")
    ->Arg(100)
    ->Arg(500)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sessionFetch, first, false)
    ->Name("session/first")
    ->Arg(100)
    ->Arg(500)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
