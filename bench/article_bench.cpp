// The article pane on the web engine: from articleDidSet to the load finished, and what
// is held after showing many articles in a row. Needs a QApplication made after the
// pane's scheme is registered: run on its own, under Xvfb, as root also with
// QTWEBENGINE_DISABLE_SANDBOX=1 (--benchmark_filter=ArticlePane).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "benchinputs.h"
#include "browser/article/articlepage.h"
#include "browser/article/articleschemehandler.h"
#include "browser/article/enginearticlewebview.h"
#include "browser/article/feedsbrowserarticleviewcontroller.h"
#include "model/savedarticlesmanager.h"
#include "platform/notificationcenter.h"
#include "platform/userdefaults.h"

namespace {

// Registers the pane's scheme before the QApplication exists, which the engine needs, and makes
// the application only once. It returns false when another benchmark in the same run has already
// made an application that is not a QApplication, which the callers turn into a skip.
bool ensureArticleApplication() {
    // argc and argv are static because the application keeps referring to them for its whole life.
    static int argc = 1;
    static char name[] = "newsdrop_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        ArticleSchemeHandler::registerScheme();
        new QApplication(argc, argv);
    }
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// Content grows a paragraph at a time until it holds at least contentBytes characters (QString
// size, not UTF-8 bytes). Example: a paragraph is "<p>", the number, a space, 500 w and "</p>\n",
// 510 characters for number 7, so 1024 asks for 1530 characters in three paragraphs. The reserve
// covers that overshoot of at most one paragraph. The title doubles as the identifier, so each
// number gives a distinct article, and the empty weak_ptr leaves it without an owning feed item.
FeedItemArticlePtr makeArticle(int number, qsizetype contentBytes) {
    auto entry = std::make_shared<VellumEntry>();
    entry->setTitle(QStringLiteral("Article %1").arg(number));
    entry->setIdentifier(entry->title());
    const QString paragraph =
        QStringLiteral("<p>%1 %2</p>\n").arg(number).arg(QString(500, QLatin1Char('w')));
    QString content;
    content.reserve(contentBytes + paragraph.size());
    while (content.size() < contentBytes)
        content += paragraph;
    entry->setContent(std::make_shared<VellumContent>(VellumContent::MIMEType::raw, content));
    return std::make_shared<FeedItemArticle>(entry, std::weak_ptr<FeedItem>());
}

// Kilobytes of resident memory of this process and of the engine's processes it started.
std::pair<double, double> residentKilobytes() {
    const auto rss = [](const QString& pid) {
        return benchinputs::processStatusValue(pid.toLatin1(), "VmRSS:");
    };
    double children = 0;
    QStringList pending;
    for (const QString& task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (file.open(QIODevice::ReadOnly))
            pending += QString::fromLatin1(file.readAll()).split(' ', Qt::SkipEmptyParts);
    }
    // Walks the process tree breadth first and adds each process's resident size; for deeper
    // levels only each process's main-thread children file is read. A process that has already
    // ended gives 0.
    while (!pending.isEmpty()) {
        const QString pid = pending.takeFirst();
        children += rss(pid);
        QFile file(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
        if (file.open(QIODevice::ReadOnly))
            pending += QString::fromLatin1(file.readAll()).split(' ', Qt::SkipEmptyParts);
    }
    return {rss(QStringLiteral("self")), children};
}

// Members are built in declaration order: folder before the settings and the saved store that use
// its path, and loads before pane, whose view factory captures this and increments loads. The pane
// is destroyed before everything it refers to.
struct PaneHarness {
    QTemporaryDir folder;
    platform::UserDefaults defaults{folder.filePath("defaults.conf")};
    SavedArticlesManager saved{folder.path()};
    platform::NotificationCenter center;
    int loads = 0;
    // The pane makes its web view with the first article; loads are counted from then.
    FeedsBrowserArticleViewController pane{{defaults, saved, center, nullptr, [] {},
                                            [this] {
                                                // Every loadFinished of the view the pane asks for
                                                // adds one to loads, which is the signal show waits
                                                // for.
                                                auto view = std::make_unique<EngineArticleWebView>();
                                                QObject::connect(view.get(), &ArticleWebView::loadFinished,
                                                                 [this] { ++loads; });
                                                return view;
                                            }}};

    PaneHarness() {
        // Gives the pane a real size and shows it, so the engine lays out and paints the article
        // as it would in a window.
        pane.resize(900, 700);
        pane.show();
    }
    bool show(const FeedItemArticlePtr& article) {
        const int before = loads;
        pane.setArticle(article);
        pane.articleDidSet();
        // Returns once at least one load has finished after this article was set; loads counted
        // before the call are not enough.
        benchinputs::runEventsUntil([&] { return loads != before; });
        // Frees objects queued with deleteLater now, so pages the pane has let go do not count as
        // alive or as resident memory.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    }
};

void BM_ArticlePaneLoad(benchmark::State& state) {
    if (!ensureArticleApplication()) {
        state.SkipWithError("needs a QApplication: run with --benchmark_filter=ArticlePane");
        return;
    }
    PaneHarness harness;
    // The argument is in KiB: 50 gives 51,200 characters per article and 5 × 1024 gives 5,242,880.
    const qsizetype bytes = state.range(0) * 1024;
    // Warms up the engine's processes with one small article before any timing starts.
    harness.show(makeArticle(0, 1024)); // the engine's start-up is not the pane's cost
    int number = 1;
    for (auto _ : state) {
        // Building the article is left out of the timed part, which covers only setting it and
        // waiting for the load.
        state.PauseTiming();
        const FeedItemArticlePtr article = makeArticle(number++, bytes);
        state.ResumeTiming();
        harness.show(article);
    }
    // Example: 10 iterations at 50 KiB report 512,000 bytes processed.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}
BENCHMARK(BM_ArticlePaneLoad)
    ->Name("ArticlePane/load")
    ->Arg(50)
    ->Arg(5 * 1024)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();

void BM_ArticlePaneMemory(benchmark::State& state) {
    if (!ensureArticleApplication()) {
        state.SkipWithError("needs a QApplication: run with --benchmark_filter=ArticlePane");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // A fresh pane for each iteration; the first article starts the engine and sets the
        // baseline for both memory readings.
        PaneHarness harness;
        harness.show(makeArticle(0, 50 * 1024));
        const auto [firstOwn, firstEngine] = residentKilobytes();
        for (int i = 1; i <= count; ++i)
            harness.show(makeArticle(i, 50 * 1024));
        const auto [own, engine] = residentKilobytes();
        // The static cast holds because the harness's factory only ever makes an
        // EngineArticleWebView.
        auto* view = static_cast<EngineArticleWebView*>(harness.pane.webView());
        // Counts the article pages still alive as children of the view after the last show, whose
        // deferred deletes have already run.
        state.counters["pages_alive"] = static_cast<double>(view->findChildren<ArticlePage*>().size());
        state.counters["rss_kb"] = own;
        state.counters["rss_growth_kb"] = own - firstOwn;
        state.counters["engine_rss_kb"] = engine;
        state.counters["engine_rss_growth_kb"] = engine - firstEngine;
    }
}
BENCHMARK(BM_ArticlePaneMemory)
    ->Name("ArticlePane/memory")
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
