// The model's work on a large library: 500 subscriptions of 200 articles each.
// model/rebuild: one subscription turns a parse of 200 known entries into articles;
// model/articles: every article of the library (the status menu and collections do this);
// model/mark: mark every article of the library (alternately read and unread, so each pass
// changes every article); model/library: build the whole library from parses, with the
// heap growth per article. Per-article figures are the "per_article" counters.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <vector>

#include "model/feedsmanager.h"
#include "model/feedsession.h"
#include "model/inertfeedsession.h"

namespace {

constexpr int subscriptionCount = 500;
constexpr int articlesPerSubscription = 200;
// 500 × 200 gives 100,000 articles, the count the per-article figures divide by.
constexpr int articleCount = subscriptionCount * articlesPerSubscription;

// Releasing articles prints one line each; keep those lines off the report.
class QuietStdout {
  public:
    QuietStdout() {
        // Output still buffered is flushed to the real stdout before descriptor 1 is pointed at
        // /dev/null. m_saved keeps a duplicate so the destructor can put it back.
        std::fflush(stdout);
        m_saved = dup(STDOUT_FILENO);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        close(devNull);
    }
    ~QuietStdout() {
        // Flushing before the restore sends lines buffered while quiet to /dev/null, not to the
        // report.
        std::fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

  private:
    int m_saved = -1;
};

// Every entry has a title, one link and the same summary of about two hundred characters. The
// subscription index appears in the title and URL, so entries of different subscriptions differ.
std::vector<VellumEntryPtr> parseOf(int subscription) {
    std::vector<VellumEntryPtr> entries;
    entries.reserve(articlesPerSubscription);
    const QString summary = QStringLiteral("<p>A short summary with <b>markup</b> of about two hundred "
                                           "characters, as many feeds send for each article; the article "
                                           "itself is one click away.</p>");
    for (int n = 0; n < articlesPerSubscription; ++n) {
        auto entry = std::make_shared<VellumEntry>();
        entry->setTitle(QStringLiteral("Article %1 of subscription %2").arg(n).arg(subscription));
        auto link = std::make_shared<VellumLink>();
        link->setUrl(QUrl(
            QStringLiteral("https://example.org/feeds/%1/articles/%2?ref=rss").arg(subscription).arg(n)));
        entry->insertLink(link);
        entry->setSummary(std::make_shared<VellumContent>(VellumContent::MIMEType::raw, summary));
        entries.push_back(entry);
    }
    return entries;
}

// The entries are put on the session's feed and handleFinishedParsing turns them into the item's
// articles, as after a fetch.
FeedItemPtr parsedSubscription(int index) {
    auto item = FeedItem::create(
        QStringLiteral("Feed %1").arg(index), QUrl(QStringLiteral("https://example.org/feeds/%1").arg(index)),
        30, {}, {}, [](const QUrl& url) {
            return std::make_shared<InertFeedSession>(url, std::make_shared<VellumFeed>(VellumFeedKind::rss));
        });
    item->vellumSession().feed()->setEntries(parseOf(index));
    item->handleFinishedParsing();
    return item;
}

// Ten groups of fifty subscriptions.
std::unique_ptr<FeedsManager> buildLibrary() {
    auto manager = std::make_unique<FeedsManager>();
    for (int g = 0; g < 10; ++g) {
        auto group = std::make_shared<FeedGroup>(QStringLiteral("Group %1").arg(g));
        for (int i = 0; i < subscriptionCount / 10; ++i)
            group->insertChild(parsedSubscription(g * (subscriptionCount / 10) + i), -1);
        manager->appendFeeds({group});
    }
    return manager;
}

// Built once and never released: releasing it at exit would print 100,000 lines.
FeedsManager& sharedLibrary() {
    // The static is initialised only on the first call, so every benchmark shares one library. The
    // QuietStdout covers its build.
    static FeedsManager* library = [] {
        QuietStdout quiet;
        return buildLibrary().release();
    }();
    return *library;
}

// kIsIterationInvariantRate multiplies by the iterations and divides by the time, giving articles
// per second; kInvert turns that into seconds per article. For example, 100,000 articles at 10 ms
// per iteration gives 100 ns per article.
benchmark::Counter perArticle(double articles) {
    return benchmark::Counter(articles,
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void rebuildOneSubscription(benchmark::State& state) {
    // Builds the shared library first if no earlier benchmark has, so the rebuild is timed with it
    // in memory.
    sharedLibrary();
    // quiet is declared before item, so it is destroyed after it. Releasing the item's articles at
    // the end is still silenced.
    QuietStdout quiet;
    auto item = parsedSubscription(0);
    const auto entries = item->vellumSession().feed()->entries();
    for (auto _ : state) {
        // Each pass turns the same 200 known entries into articles again.
        item->handleFinishedParsing();
        benchmark::DoNotOptimize(item->articles().data());
    }
    state.counters["per_article"] = perArticle(static_cast<double>(entries.size()));
}

void collectAllArticles(benchmark::State& state) {
    auto& library = sharedLibrary();
    for (auto _ : state) {
        auto articles = library.articles(ArticleStateFilter::any);
        benchmark::DoNotOptimize(articles.data());
    }
    state.counters["per_article"] = perArticle(articleCount);
}

void markEverything(benchmark::State& state) {
    auto& library = sharedLibrary();
    // Alternating the target means every pass changes every article, not only the first.
    bool read = true;
    for (auto _ : state) {
        library.setArticlesState(read ? ArticleStateFilter::read : ArticleStateFilter::unread);
        read = !read;
    }
    // Leaves every article unread for the benchmarks that run after this one.
    library.setArticlesState(ArticleStateFilter::unread);
    state.counters["per_article"] = perArticle(articleCount);
}

void buildWholeLibrary(benchmark::State& state) {
    QuietStdout quiet;
    double bytesPerArticle = 0;
    for (auto _ : state) {
        // malloc_trim first returns freed memory, so uordblks (the bytes in use) measures only
        // what this build allocates. Only the last iteration's figure is reported.
        malloc_trim(0);
        const auto before = mallinfo2().uordblks;
        auto library = buildLibrary();
        const auto after = mallinfo2().uordblks;
        bytesPerArticle = static_cast<double>(after - before) / articleCount;
        // Tearing the library down is left out of the timing.
        state.PauseTiming();
        library.reset();
        state.ResumeTiming();
    }
    state.counters["per_article"] = perArticle(articleCount);
    state.counters["heap_bytes_per_article"] = bytesPerArticle;
}

BENCHMARK(rebuildOneSubscription)->Name("model/rebuild/200")->Unit(benchmark::kMicrosecond);
BENCHMARK(collectAllArticles)->Name("model/articles/any/100000")->Unit(benchmark::kMillisecond);
BENCHMARK(markEverything)->Name("model/mark/100000")->Unit(benchmark::kMillisecond);
// Pinned to three iterations, since each one builds 100,000 articles.
BENCHMARK(buildWholeLibrary)->Name("model/library/500x200")->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
