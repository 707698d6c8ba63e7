// The feeds browser over a library of 500 subscriptions in 40 groups, 50 articles each
// (25,000 articles): one search keystroke over every title, the article list given every
// article and scrolled from top to bottom, and the heap of the open window.
//
// Needs a QApplication: run these on their own (--benchmark_filter=Browser).
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

#include "browser/articles/feedsbrowserfeedarticlesviewcontroller.h"
#include "browser/feeds/feedsbrowserfactory.h"
#include "countingallocator.h"
#include "guiapplication.h"
#include "model/collectionentitymanager.h"
#include "model/feedgroup.h"
#include "model/feedsmanager.h"
#include "model/inertfeedsession.h"
#include "model/savedarticlesmanager.h"
#include "platform/notificationcenter.h"
#include "platform/userdefaults.h"

namespace {

// Feed f goes to group f % 40, so 20 groups get 13 feeds and 20 get 12; 500 feeds of 50 articles
// make 25,000 articles.
constexpr int groupCount = 40;
constexpr int subscriptionCount = 500;
constexpr int articlesPerFeed = 50;

// Titles of a few words from a small vocabulary, some with accents, so a search both
// hits and misses and the folding has work to do.
QString title(int feed, int article) {
    static const char* const words[] = {"Café",    "market", "Élection", "weather",  "Straße",   "council",
                                        "science", "naïve",  "report",   "football", "économie", "update",
                                        "travel",  "résumé", "music",    "budget"};
    constexpr int wordCount = sizeof(words) / sizeof(words[0]);
    QString text;
    for (int i = 0; i < 6; ++i) {
        // Each index mixes feed, article, word position and the article number shifted by the
        // position, modulo the 16 words, so neighboring titles differ. Example: feed 0, article 0
        // gives indices 0, 5, 10, 15, 4 and 9, which is "Café council économie budget Straße
        // football 0-0".
        text += QString::fromUtf8(words[(feed * 7 + article * 13 + i * 5 + (article >> i)) % wordCount]);
        text += QLatin1Char(' ');
    }
    return text + QString::number(feed) + QLatin1Char('-') + QString::number(article);
}

// Members are built in declaration order: folder before the saved store and settings that use its
// path, and collections last, since it takes references to the managers and settings above it.
struct BigLibrary {
    QTemporaryDir folder;
    FeedsManager feedsManager;
    SavedArticlesManager savedArticlesManager{folder.path()};
    platform::UserDefaults defaults{folder.filePath("bench.conf")};
    platform::NotificationCenter notificationCenter;
    CollectionEntityManager collections{feedsManager, savedArticlesManager, defaults, &notificationCenter};

    BigLibrary() {
        std::vector<FeedGroupPtr> groups;
        for (int g = 0; g < groupCount; ++g)
            groups.push_back(std::make_shared<FeedGroup>(QStringLiteral("Group %1").arg(g)));
        for (int f = 0; f < subscriptionCount; ++f) {
            auto item = FeedItem::create(QStringLiteral("Feed %1").arg(f),
                                         QUrl(QStringLiteral("http://127.0.0.1/feed/%1").arg(f)), 30, {}, {},
                                         InertFeedSession::factory());
            std::vector<FeedItemArticlePtr> articles;
            for (int a = 0; a < articlesPerFeed; ++a) {
                auto entry = std::make_shared<VellumEntry>();
                entry->setTitle(title(f, a));
                entry->setIdentifier(QStringLiteral("urn:feed:%1:%2").arg(f).arg(a));
                // Articles 0, 3 through 48 are read, 17 of every feed's 50, and the rest unread.
                entry->setState(a % 3 == 0 ? VellumEntry::State::read : VellumEntry::State::unread);
                articles.push_back(std::make_shared<FeedItemArticle>(entry, item));
            }
            item->setArticles(std::move(articles));
            groups[size_t(f % groupCount)]->insertChild(item, -1);
        }
        // The whole library is handed over in a single call once every group is filled.
        feedsManager.setFeeds({groups.begin(), groups.end()});
    }

    // A new window controller on each call, all sharing the one library; the remaining environment
    // members stay empty.
    [[nodiscard]] std::unique_ptr<FeedsBrowserWindowController> window() {
        return makeFeedsBrowser(
            {feedsManager, savedArticlesManager, collections, defaults, notificationCenter, {}, {}, {}, {}});
    }
};

void BM_BrowserSearchKeystroke(benchmark::State& state) {
    if (!ensureGuiApplication()) {
        state.SkipWithError("needs a QApplication; run the browser benchmarks on their own");
        return;
    }
    BigLibrary library;
    const auto window = library.window();
    window->show();
    QLineEdit& field = window->searchField();
    // Cold (0) clears the field and times typing "eco" in one step; warm (1) types "ec" untimed
    // first, so the timed step only extends an existing search.
    const bool warm = state.range(0) != 0;
    qsizetype matches = 0;
    for (auto _ : state) {
        state.PauseTiming();
        field.clear();
        if (warm)
            field.setText(QStringLiteral("ec")); // the folded titles are kept from here on
        state.ResumeTiming();
        field.setText(QStringLiteral("eco"));
        // The match count of the last iteration is the one reported.
        matches = qsizetype(window->feedArticlesViewController().feedItemArticles().size());
    }
    state.counters["matches"] = double(matches);
    state.counters["articles"] = subscriptionCount * articlesPerFeed;
}
BENCHMARK(BM_BrowserSearchKeystroke)->Arg(0)->Arg(1)->ArgNames({"warm"})->Unit(benchmark::kMillisecond);

void BM_BrowserArticleListSetAndScroll(benchmark::State& state) {
    if (!ensureGuiApplication()) {
        state.SkipWithError("needs a QApplication; run the browser benchmarks on their own");
        return;
    }
    BigLibrary library;
    FeedsBrowserFeedArticlesViewController* list = nullptr;
    // Ignores every callback, so the article list works on its own without a browser window.
    struct NullResponder : FeedsBrowserResponder {
        void showFeed(const FeedPtr&) override {}
        void showCollectionArticles(const std::vector<FeedItemArticlePtr>&) override {}
        void showArticle(const FeedItemArticlePtr&) override {}
    } responder;
    auto controller = std::make_unique<FeedsBrowserFeedArticlesViewController>(
        FeedsBrowserFeedArticlesViewController::Environment{
            library.feedsManager, library.savedArticlesManager, library.notificationCenter},
        responder);
    list = controller.get();
    list->setIsCollection(true);
    list->updateColumns();
    QTableView& table = *list->articlesTableView();
    table.resize(420, 760);
    table.show();
    const std::vector<FeedItemArticlePtr> all = library.feedsManager.articles(ArticleStateFilter::any);
    const bool scroll = state.range(0) != 0;
    int pages = 0;
    for (auto _ : state) {
        list->setFeedItemArticles(all);
        list->reloadData();
        // The view lays its rows out on the next turn of the event loop.
        QApplication::processEvents();
        // Paints at once, unlike update, which would only schedule a paint for later.
        table.viewport()->repaint();
        if (!scroll)
            continue;
        QScrollBar& bar = *table.verticalScrollBar();
        pages = 0;
        // Steps a page at a time while the value stays below maximum plus one page, so the last
        // page is shown too. Example: maximum 1000 and pageStep 100 give values 0 through 1000, 11
        // pages.
        for (int value = 0; value < bar.maximum() + bar.pageStep(); value += bar.pageStep()) {
            bar.setValue(value);
            table.viewport()->repaint();
            ++pages;
        }
    }
    state.counters["rows"] = double(all.size());
    state.counters["pages"] = pages;
}
BENCHMARK(BM_BrowserArticleListSetAndScroll)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"scroll"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The heap the window holds once open with every article listed, and its peak on the way.
void BM_BrowserOpenWindowMemory(benchmark::State& state) {
    if (!ensureGuiApplication()) {
        state.SkipWithError("needs a QApplication; run the browser benchmarks on their own");
        return;
    }
    BigLibrary library;
    // The library is built before counting starts, so its feeds and articles are not part of the
    // measured heap.
    std::size_t peak = 0;
    std::ptrdiff_t held = 0;
    for (auto _ : state) {
        countingallocator::start();
        auto window = library.window();
        window->show();
        // Lists every article, searches and clears, then shows a single feed, so whatever these
        // steps allocate and keep is counted.
        window->showCollectionArticles(library.feedsManager.articles(ArticleStateFilter::any));
        window->searchField().setText(QStringLiteral("eco"));
        window->searchField().clear();
        window->showFeed(library.feedsManager.feeds().front());
        QApplication::processEvents();
        // The bytes still held with the window open are read before stop; the value stop returns
        // is reported as the peak.
        held = countingallocator::current();
        peak = countingallocator::stop();
        state.PauseTiming();
        // The window is destroyed untimed and after counting has stopped, so its teardown touches
        // neither figure.
        window.reset();
        state.ResumeTiming();
    }
    state.counters["peakBytes"] = double(peak);
    state.counters["heldBytes"] = double(held);
}
BENCHMARK(BM_BrowserOpenWindowMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
