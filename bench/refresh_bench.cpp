// A library refreshing at start: N subscriptions (FeedItem with its session, no GUI)
// fetch their feeds from bench/feedserver.py, a loopback server in a process of its
// own, all started together. Reports wall and process CPU time, peak resident memory
// and the most threads and open descriptors seen while the refresh ran. Run one size
// per process, since peak memory is the process's. The floor is curl on the same feeds
// (see README.md).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

#include "benchinputs.h"
#include "model/feeditem.h"
#include "model/feeditemdelegate.h"

namespace {

int openDescriptors() {
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot).size());
}

class CountingDelegate : public FeedItemDelegate {
  public:
    int finished = 0;
    int failed = 0;
    void feedItemDidFinishParsing(const std::shared_ptr<FeedItem>&,
                                  const std::vector<FeedItemArticlePtr>&) override {
        ++finished;
    }
    void feedItemDidDiscoverFeedItems(const std::shared_ptr<FeedItem>&,
                                      const std::vector<std::shared_ptr<FeedItem>>&) override {
        ++failed;
    }
    void feedItemDidFail(const std::shared_ptr<FeedItem>&, const std::optional<FeedItemFailure>&) override {
        ++failed;
    }
};

// bench/feedserver.py serving `count` feeds; stopped with the object.
class FeedServerProcess {
  public:
    explicit FeedServerProcess(int count) {
        const QString script = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/feedserver.py";
        m_process.start(QStringLiteral("python3"),
                        {script, "--count", QString::number(count), "--entries", "50", "--opml",
                         m_folder.filePath("subs.opml"), "--curl", m_folder.filePath("curl.txt")});
        m_process.waitForStarted();
        while (!m_process.canReadLine() && m_process.waitForReadyRead(30000)) {
        }
        const QByteArray line = m_process.readLine().trimmed();
        if (line.startsWith("READY "))
            m_port = line.mid(6).toUShort();
    }
    ~FeedServerProcess() {
        m_process.kill();
        m_process.waitForFinished();
    }
    [[nodiscard]] bool isReady() const { return m_port != 0; }
    [[nodiscard]] QUrl url(int index) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/feeds/%2.xml").arg(m_port).arg(index));
    }

  private:
    QTemporaryDir m_folder;
    QProcess m_process;
    quint16 m_port = 0;
};

void libraryRefresh(benchmark::State& state) {
    benchinputs::ensureCoreApplication();
    const int count = static_cast<int>(state.range(0));
    FeedServerProcess server(count);
    if (!server.isReady()) {
        state.SkipWithError("bench/feedserver.py did not start");
        return;
    }
    auto delegate = std::make_shared<CountingDelegate>();
    double maxThreads = 0;
    int maxDescriptors = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        maxThreads = std::max(maxThreads, benchinputs::processStatusValue("self", "Threads:"));
        maxDescriptors = std::max(maxDescriptors, openDescriptors());
    });
    std::vector<std::shared_ptr<FeedItem>> items;
    for (auto _ : state) {
        sampler.start(20);
        items.clear();
        delegate->finished = 0;
        delegate->failed = 0;
        for (int i = 0; i < count; ++i) {
            items.push_back(FeedItem::create(QString(), server.url(i), 30, QString(), QString()));
            items.back()->setDelegate(delegate);
            items.back()->startUpdating(true);
        }
        benchinputs::runEventsUntil([&] { return delegate->finished + delegate->failed >= count; });
        sampler.stop();
    }
    if (delegate->failed > 0)
        state.SkipWithError("some fetches failed");
    state.counters["subscriptions"] = count;
    state.counters["failed"] = delegate->failed;
    state.counters["peak_rss_MiB"] = benchinputs::processStatusValue("self", "VmHWM:") / 1024.0;
    state.counters["max_threads"] = maxThreads;
    state.counters["max_fds"] = maxDescriptors;
    items.clear();
    QCoreApplication::processEvents();
}

} // namespace

BENCHMARK(libraryRefresh)
    ->Name("refresh/library")
    ->Arg(100)
    ->Arg(500)
    ->Arg(2000)
    ->Iterations(1)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
