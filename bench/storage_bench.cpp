// Saving and loading a large library as start and quit do: 500 subscriptions holding
// 100,000 remembered read states between them, and 1,000 saved articles. Each run
// reports the process's peak resident size so far ("peak_rss_MiB"); run one benchmark
// per process (--benchmark_filter) to read it for that benchmark alone.
// storage/quit/2000: what a quit costs after a day's use: 2,000 subscriptions with a
// 46 KB feed text and 50 articles each, loaded from disk, a few read marks since the
// last save; timed are the save of the library and the saved articles and the end of
// the model (the articles released). Run it with standard output sent to a file: the
// lines printed on the way are part of the cost.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QFile>
#include <QTemporaryDir>

#include "benchinputs.h"

#include "model/feedgroup.h"
#include "model/feedsmanager.h"
#include "model/inertfeedsession.h"
#include "model/libraryhelper.h"
#include "model/librarystorage.h"
#include "model/savedarticlesmanager.h"

namespace {

// 500 subscriptions in groups of 25 make 20 groups, and 200 states each make the 100,000 read
// states.
constexpr int subscriptionCount = 500;
constexpr int statesPerSubscription = 200;
constexpr int savedArticleCount = 1000;
constexpr int subscriptionsPerGroup = 25;

FeedSessionFactory inertSessions() {
    return InertFeedSession::factory();
}

// On Linux, ru_maxrss is in kilobytes, so dividing by 1024 gives MiB. It is the process's peak so
// far, never its current size.
double peakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A new group is opened at i = 0, 25, 50 and so on. Because i = 0 opens one, group is never null
// when insertChild runs. Only groups are pushed to feeds.
std::vector<FeedPtr> makeLibrary() {
    std::vector<FeedPtr> feeds;
    FeedGroupPtr group;
    for (int i = 0; i < subscriptionCount; ++i) {
        if (i % subscriptionsPerGroup == 0) {
            group = std::make_shared<FeedGroup>(QStringLiteral("Group %1").arg(i / subscriptionsPerGroup));
            feeds.push_back(group);
        }
        auto item = FeedItem::create(QStringLiteral("Feed %1").arg(i),
                                     QUrl(QStringLiteral("https://example%1.org/feed.xml").arg(i)), 30,
                                     QString(), QString(), inertSessions());
        ArticleStateStore::StateCache cache;
        cache.reserve(statesPerSubscription);
        for (int j = 0; j < statesPerSubscription; ++j)
            cache.insert(
                QStringLiteral("Article title number %1&https://example%2.org/articles/%1").arg(j).arg(i),
                j % 2);
        item->setArticleStateCache(std::move(cache));
        // 8 KiB of stored text per subscription, about 4 MiB across the 500.
        item->setStoredText(QByteArray(8 * 1024, 'x'));
        group->insertChild(item, -1);
    }
    return feeds;
}

std::vector<FeedItemArticlePtr> makeSavedArticles(const std::vector<FeedPtr>& feeds) {
    // Saved article i is given to item i % 500, so each subscription owns two of the 1,000 saved
    // articles.
    const auto items = FeedsManager::feedItems(feeds);
    std::vector<FeedItemArticlePtr> articles;
    for (int i = 0; i < savedArticleCount; ++i) {
        auto entry = std::make_shared<VellumEntry>();
        entry->setIdentifier(QStringLiteral("urn:article:%1").arg(i));
        entry->setTitle(QStringLiteral("Saved article %1").arg(i));
        entry->setContent(std::make_shared<VellumContent>(
            VellumContent::MIMEType::raw, QStringLiteral("<p>%1</p>").arg(QString(600, 'y'))));
        auto link = std::make_shared<VellumLink>();
        link->setUrl(QUrl(QStringLiteral("https://example.org/saved/%1").arg(i)));
        entry->insertLink(link);
        entry->insertEnclosure(
            std::make_shared<VellumEnclosure>(QUrl(QStringLiteral("https://example.org/saved/%1.mp3").arg(i)),
                                              1000000 + i, VellumEnclosure::Kind::audio));
        articles.push_back(
            std::make_shared<FeedItemArticle>(entry, items[static_cast<size_t>(i) % items.size()]));
    }
    return articles;
}

// Members are initialized in order: root before folder, which uses root.path(), and feeds before
// saved, which is made from feeds. The constructor body then creates the folders under the
// finished path.
struct BenchLibrary {
    QTemporaryDir root;
    QString folder = root.path() + QStringLiteral("/Newsdrop");
    std::vector<FeedPtr> feeds = makeLibrary();
    std::vector<FeedItemArticlePtr> saved = makeSavedArticles(feeds);

    BenchLibrary() { model::createLibraryFolders(folder); }
    // Builds a fresh manager on every call. If the library save fails, it returns false without
    // saving the articles.
    [[nodiscard]] bool save() {
        FeedsManager manager;
        manager.setFeeds(feeds);
        if (!LibraryStorage(folder, inertSessions()).save(manager))
            return false;
        SavedArticlesManager articles(folder, inertSessions());
        articles.setSavedArticles(saved);
        return articles.save().ok();
    }
};

void storageSave(benchmark::State& state) {
    BenchLibrary library;
    for (auto _ : state) {
        if (!library.save()) {
            state.SkipWithError("could not save the library");
            return;
        }
    }
    state.counters["peak_rss_MiB"] = peakRssMiB();
}
BENCHMARK(storageSave)->Name("storage/save/500")->Unit(benchmark::kMillisecond);

void storageLoad(benchmark::State& state) {
    BenchLibrary library;
    if (!library.save()) {
        state.SkipWithError("could not save the library");
        return;
    }
    // The in-memory copies are dropped after the one save, so the loads are built only from disk
    // and the originals don't add to the resident size.
    library.feeds.clear();
    library.saved.clear();
    for (auto _ : state) {
        auto manager = std::make_unique<FeedsManager>();
        LibraryStorage storage(library.folder, inertSessions());
        storage.load(*manager);
        auto articles = std::make_unique<SavedArticlesManager>(library.folder, inertSessions());
        articles->load();
        benchmark::DoNotOptimize(manager->feeds().data());
        // Twenty top-level entries are expected, one per group (500 / 25). A short load marks the
        // run as an error but the pass still finishes.
        if (manager->feeds().size() != subscriptionCount / subscriptionsPerGroup ||
            articles->savedArticles().size() != savedArticleCount)
            state.SkipWithError("the library did not load whole");
        // Quitting is not loading: the lines the objects print as they go are not timed.
        state.PauseTiming();
        articles.reset();
        manager.reset();
        state.ResumeTiming();
    }
    state.counters["peak_rss_MiB"] = peakRssMiB();
}
BENCHMARK(storageLoad)->Name("storage/load/500")->Unit(benchmark::kMillisecond);

// 2,000 subscriptions in groups of 50 make 40 groups. Twenty of them receive a read mark before
// the timed save.
constexpr int quitSubscriptionCount = 2000;
constexpr int quitArticlesPerSubscription = 50;
constexpr int quitReadMarks = 20;

// Adds user and system time. For example, 1 s and 500,000 µs give 1,000 + 500 = 1,500 ms.
double cpuMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Fifty entries for one subscription, each with a title, a link and a short summary. The
// subscription number keeps titles and links distinct across feeds.
std::vector<VellumEntryPtr> quitEntries(int subscription) {
    std::vector<VellumEntryPtr> entries;
    for (int n = 0; n < quitArticlesPerSubscription; ++n) {
        auto entry = std::make_shared<VellumEntry>();
        entry->setTitle(QStringLiteral("Article %1 of subscription %2").arg(n).arg(subscription));
        auto link = std::make_shared<VellumLink>();
        link->setUrl(
            QUrl(QStringLiteral("https://example.org/feeds/%1/articles/%2").arg(subscription).arg(n)));
        entry->insertLink(link);
        entry->setSummary(std::make_shared<VellumContent>(VellumContent::MIMEType::raw,
                                                          QStringLiteral("<p>A short summary.</p>")));
        entries.push_back(entry);
    }
    return entries;
}

void storageQuit(benchmark::State& state) {
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/Newsdrop");
    model::createLibraryFolders(folder);
    // One 50-entry RSS document is stored as the text of every subscription.
    const QByteArray document = benchinputs::rssFeed(quitArticlesPerSubscription);
    {
        std::vector<FeedPtr> feeds;
        FeedGroupPtr group;
        for (int i = 0; i < quitSubscriptionCount; ++i) {
            if (i % 50 == 0) {
                group = std::make_shared<FeedGroup>(QStringLiteral("Group %1").arg(i / 50));
                feeds.push_back(group);
            }
            auto item = FeedItem::create(QStringLiteral("Feed %1").arg(i),
                                         QUrl(QStringLiteral("https://example.org/feeds/%1").arg(i)), 30, {},
                                         {}, inertSessions());
            item->setStoredText(document);
            group->insertChild(item, -1);
        }
        FeedsManager manager;
        manager.setFeeds(feeds);
        if (!LibraryStorage(folder, inertSessions()).save(manager)) {
            state.SkipWithError("could not save the library");
            return;
        }
    }
    // Sessions made by this factory already hold an RSS feed object, so the loop can fill in
    // entries without any fetch.
    const auto withFeed = [](const QUrl& url) {
        return std::make_shared<InertFeedSession>(url, std::make_shared<VellumFeed>(VellumFeedKind::rss));
    };
    double cpu = 0;
    double written = 0;
    for (auto _ : state) {
        // Everything from loading through the read marks is setup and is left out of the timing.
        state.PauseTiming();
        // A day's use: every subscription parsed, a few articles read since the last save.
        auto manager = std::make_unique<FeedsManager>();
        auto storage = std::make_unique<LibraryStorage>(folder, withFeed);
        storage->load(*manager);
        auto saved = std::make_unique<SavedArticlesManager>(folder, inertSessions());
        saved->load();
        const auto items = FeedsManager::feedItems(manager->feeds());
        for (size_t i = 0; i < items.size(); ++i) {
            // Each item gets the entries, the raw data read back from its stored text and then the
            // finished-parse handling, as a real parse would deliver them.
            items[i]->vellumSession().feed()->setEntries(quitEntries(int(i)));
            items[i]->vellumSession().feed()->setData(items[i]->storedText().read());
            items[i]->handleFinishedParsing();
        }
        // The first parse after loading is saved at once, as a running program would have.
        if (!storage->save(*manager)) {
            state.SkipWithError("could not save the library");
            return;
        }
        for (int mark = 0; mark < quitReadMarks; ++mark) {
            // mark * 97 gives indices 0, 97, …, 1843, all below 2,000, so twenty different
            // subscriptions each mark their first article read.
            const auto& item = items[size_t(mark * 97) % items.size()];
            item->markArticle(*item->articles().front(), ArticleStateFilter::read);
        }
        // The CPU and written-byte readings are taken while paused, so only the timed stretch is
        // counted.
        const double cpuBefore = cpuMilliseconds();
        const double writtenBefore = benchinputs::writtenBytes();
        state.ResumeTiming();
        // The saved articles are written only if the library save succeeded.
        const bool savedWhole = storage->save(*manager).ok() && saved->save().ok();
        // Releasing the saved articles, the manager and the storage is part of what a quit costs,
        // so it stays inside the timed stretch.
        saved.reset();
        manager.reset();
        storage.reset();
        state.PauseTiming();
        if (!savedWhole) {
            state.SkipWithError("could not save the library");
            return;
        }
        cpu += cpuMilliseconds() - cpuBefore;
        written += benchinputs::writtenBytes() - writtenBefore;
        state.ResumeTiming();
    }
    // Both totals are divided by the number of passes, three by the Iterations setting below.
    state.counters["cpu_ms"] = cpu / double(state.iterations());
    state.counters["written_MiB"] = written / double(state.iterations()) / (1024.0 * 1024.0);
}
BENCHMARK(storageQuit)->Name("storage/quit/2000")->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
