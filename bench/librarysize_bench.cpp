// Libraries that grew large: 5,000 subscriptions with 200 remembered read states each,
// and one subscription with 300,000. Save and load go through LibraryStorage as quit and
// start do. Run one benchmark per process (--benchmark_filter) to read its peak resident
// size ("peak_rss_MiB"). With NEWSDROP_BENCH_KEEP=<folder> the saved library is also
// written there, for bench/plistlib_storage.py to read and write the same files.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QDir>
#include <QTemporaryDir>

#include "model/feedsmanager.h"
#include "model/inertfeedsession.h"
#include "model/libraryhelper.h"
#include "model/librarystorage.h"

namespace {

// On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MiB. It is the process's highest
// mark so far and never falls.
double peakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

std::vector<FeedPtr> makeLibrary(int subscriptions, int states) {
    std::vector<FeedPtr> feeds;
    for (int i = 0; i < subscriptions; ++i) {
        auto item = FeedItem::create(QStringLiteral("Feed %1").arg(i),
                                     QUrl(QStringLiteral("https://example%1.org/feed.xml").arg(i)), 30,
                                     QString(), QString(), InertFeedSession::factory());
        ArticleStateStore::StateCache cache;
        // The cache is sized for all states up front, which matters at 300,000 entries.
        cache.reserve(states);
        for (int j = 0; j < states; ++j)
            cache.insert(
                QStringLiteral("Article title number %1&https://example%2.org/articles/%1").arg(j).arg(i),
                j % 2);
        item->setArticleStateCache(std::move(cache));
        feeds.push_back(item);
    }
    return feeds;
}

QString libraryFolder(const QTemporaryDir& root, const char* name) {
    const QString keep = qEnvironmentVariable("NEWSDROP_BENCH_KEEP");
    // Without NEWSDROP_BENCH_KEEP the folder lies inside root and goes when root is destroyed.
    // With it set, the library stays in <keep>/<name>. Either way its folders are created before
    // any save.
    const QString folder = (keep.isEmpty() ? root.path() : keep) + QLatin1Char('/') + QLatin1String(name);
    model::createLibraryFolders(folder);
    return folder;
}

void librarySave(benchmark::State& state, const char* name, int subscriptions, int states) {
    QTemporaryDir root;
    const QString folder = libraryFolder(root, name);
    FeedsManager manager;
    manager.setFeeds(makeLibrary(subscriptions, states));
    for (auto _ : state) {
        // Each iteration builds a fresh LibraryStorage and saves the same manager into the same
        // folder, writing over the previous files.
        if (!LibraryStorage(folder, InertFeedSession::factory()).save(manager)) {
            state.SkipWithError("could not save the library");
            return;
        }
    }
    state.counters["peak_rss_MiB"] = peakRssMiB();
}

void libraryLoad(benchmark::State& state, const char* name, int subscriptions, int states) {
    QTemporaryDir root;
    const QString folder = libraryFolder(root, name);
    {
        FeedsManager manager;
        manager.setFeeds(makeLibrary(subscriptions, states));
        if (!LibraryStorage(folder, InertFeedSession::factory()).save(manager)) {
            state.SkipWithError("could not save the library");
            return;
        }
    }
    for (auto _ : state) {
        auto manager = std::make_unique<FeedsManager>();
        LibraryStorage(folder, InertFeedSession::factory()).load(*manager);
        const auto items = FeedsManager::feedItems(manager->feeds());
        // Only the subscription count and the last item's state count are checked: 5000 items with
        // 200 states, or 1 with 300,000.
        if (items.size() != size_t(subscriptions) || items.back()->articleStateCache().size() != states)
            state.SkipWithError("the library did not load whole");
        // Destroying the loaded manager is paused, so only the load is timed.
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
    state.counters["peak_rss_MiB"] = peakRssMiB();
}

// The name argument picks the subfolder, "many" or "one", so libraries kept with
// NEWSDROP_BENCH_KEEP for each shape stay apart.
BENCHMARK_CAPTURE(librarySave, many, "many", 5000, 200)
    ->Name("storage/save/5000x200")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(libraryLoad, many, "many", 5000, 200)
    ->Name("storage/load/5000x200")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(librarySave, one, "one", 1, 300000)
    ->Name("storage/save/1x300000")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(libraryLoad, one, "one", 1, 300000)
    ->Name("storage/load/1x300000")
    ->Unit(benchmark::kMillisecond);

} // namespace
