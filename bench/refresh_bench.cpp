// A library refreshing at start: N subscriptions (FeedItem with its session, no GUI)
// fetch their feeds from bench/feedserver.py, a loopback server in a process of its
// own, all started together. Reports wall and process CPU time, peak resident memory
// and the most threads and open descriptors seen while the refresh ran. Run one size
// per process, since peak memory is the process's. The floor is curl on the same feeds
// (see README.md).
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

#include "benchinputs.h"
#include "model/feeditem.h"
#include "model/feeditemdelegate.h"
#include "servedlibrary.h"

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

void libraryRefresh(benchmark::State& state) {
    benchinputs::ensureCoreApplication();
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir folder;
    FeedServerProcess server(count, folder.path());
    if (!server.ready) {
        state.SkipWithError("bench/feedserver.py did not start");
        return;
    }
    const std::vector<QUrl> urls = server.feedUrls();
    if (urls.size() != size_t(count)) {
        state.SkipWithError("bench/feedserver.py listed another number of feeds");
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
            items.push_back(FeedItem::create(QString(), urls[size_t(i)], 30, QString(), QString()));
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
