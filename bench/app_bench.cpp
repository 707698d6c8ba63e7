// The status menu over a large library: 500 subscriptions of 50 articles each (25,000
// articles). One rebuild of the whole menu, and a start-up that loads the library
// from its folder, fetches every feed from a loopback server and runs until every
// refresh is in and every menu rebuild it caused has run.
//
// Needs a QApplication: run these on their own (--benchmark_filter=StatusMenu|AppStart),
// since the other benchmarks make a QCoreApplication first.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QXmlStreamReader>
#include <sys/resource.h>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "app/appdelegate.h"
#include "app/notifier/feedeventnotifier.h"
#include "app/statusmenu/menuextramanager.h"
#include "app/statusmenu/menutype.h"
#include "app/statusmenu/statusitem.h"
#include "benchinputs.h"
#include "servedlibrary.h"
#include "guiapplication.h"
#include "model/feedsmanager.h"
#include "model/inertfeedsession.h"
#include "model/librarystorage.h"
#include "model/preferencekeys.h"
#include "platform/mainqueue.h"
#include "platform/notificationcenter.h"
#include "platform/userdefaults.h"
#include "VellumParser/networkscheduler.h"
#include "support/httptestserver.h"
#include "ui/uisyncdispatcher.h"
#include "model/notificationnames.h"

namespace {

constexpr int subscriptionCount = 500;
constexpr int articlesPerFeed = 50;

class NullStatusItem : public StatusItem {
  public:
    void setIcon(const QIcon&) override {}
    void setToolTip(const QString&) override {}
    void setMenu(QMenu*) override {}
    void show() override {}
    [[nodiscard]] bool isVisibleInTray() const override { return false; }
};

// An RSS feed whose links stay on the loopback server, so icon discovery goes nowhere else.
QByteArray localFeed(const QUrl& site, int feedIndex) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel><title>Feed " +
                     QByteArray::number(feedIndex) + "</title><link>" + site.toEncoded() + "</link>";
    for (int i = 0; i < articlesPerFeed; ++i) {
        const QByteArray n = QByteArray::number(i);
        xml += "<item><title>Article " + n + " of feed " + QByteArray::number(feedIndex) +
               " with a title long enough to be shortened in the menu, like real ones</title><link>" +
               site.toEncoded() + "a/" + n + "</link><description>&lt;p&gt;Body " + n +
               "&lt;/p&gt;</description><pubDate>Mon, 14 Dec 2026 09:00:00 GMT</pubDate></item>";
    }
    return xml + "</channel></rss>";
}

struct MenuPreferences {
    QTemporaryDir folder;
    platform::UserDefaults defaults{folder.filePath("bench.conf")};
    // Stored, not registered: a started program registers its own defaults over
    // these, and a first launch waits for an answer to the default-reader question.
    MenuPreferences() {
        const QVariantMap values{{preferencekeys::showFeedsBrowser, true},
                                 {preferencekeys::showUpdateAll, true},
                                 {preferencekeys::showMarkAllRead, true},
                                 {preferencekeys::showOpenAllUnread, true},
                                 {preferencekeys::showUnreadArticlesInFeeds, true},
                                 {preferencekeys::showUnreadArticlesInGroups, true},
                                 {preferencekeys::showUnreadArticlesInMenu, true},
                                 {preferencekeys::useShortArticleNames, true},
                                 {preferencekeys::allowFeedArticlePreview,
                                  qEnvironmentVariableIsSet("BENCH_NO_PREVIEW") ? false : true},
                                 {preferencekeys::isFrstLaunch, false},
                                 {preferencekeys::hideFBOnStartup, true}};
        for (auto value = values.cbegin(); value != values.cend(); ++value)
            defaults.setValue(value.key(), value.value());
    }
};

// 500 top-level subscriptions without fetches, of 50 articles each, every third read.
void appendInertLibrary(FeedsManager& feeds) {
    for (int f = 0; f < subscriptionCount; ++f) {
        FeedItemPtr item =
            FeedItem::create(QString("Feed %1").arg(f), QUrl(QString("http://127.0.0.1/%1").arg(f)), 30, {},
                             {}, InertFeedSession::factory());
        std::vector<FeedItemArticlePtr> articles;
        for (int a = 0; a < articlesPerFeed; ++a) {
            auto entry = std::make_shared<VellumEntry>();
            entry->setTitle(
                QString("Article %1 of feed %2 with a title long enough to be shortened in the menu")
                    .arg(a)
                    .arg(f));
            entry->setState(a % 3 == 0 ? VellumEntry::State::read : VellumEntry::State::unread);
            articles.push_back(std::make_shared<FeedItemArticle>(entry, item));
        }
        item->setArticles(std::move(articles));
        feeds.appendFeeds({item});
    }
}

void BM_StatusMenuRebuild(benchmark::State& state) {
    if (!ensureGuiApplication()) {
        state.SkipWithError("needs a QApplication: run with --benchmark_filter=StatusMenu");
        return;
    }
    MenuPreferences preferences;
    FeedsManager feedsManager;
    appendInertLibrary(feedsManager);
    MenuExtraManager manager({feedsManager, preferences.defaults, std::make_unique<NullStatusItem>()});
    for (auto _ : state) {
        manager.buildMenu();
        // The subscriptions' items follow over the next turns.
        while (manager.isMenuUpdatePending())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        manager.updateStatusItem();
    }
    state.counters["articles"] = subscriptionCount * articlesPerFeed;
}
BENCHMARK(BM_StatusMenuRebuild)->Unit(benchmark::kMillisecond)->Iterations(5);

// Counts the failed refreshes instead of showing them.
class FailureCountingNotifier : public FeedEventNotifier {
  public:
    using FeedEventNotifier::FeedEventNotifier;
    int failures = 0;
    void notifyError(const FeedItemPtr&) override { ++failures; }
};

AppDelegate::Options countingFailures(AppDelegate::Options options) {
    options.feedEventNotifier = std::make_unique<FailureCountingNotifier>(*options.defaults);
    return options;
}

class BenchAppDelegate : public AppDelegate {
  public:
    explicit BenchAppDelegate(Options options) : AppDelegate(countingFailures(std::move(options))) {}
    [[nodiscard]] int failures() const {
        return static_cast<const FailureCountingNotifier&>(feedEventNotifier()).failures;
    }

  protected:
    std::unique_ptr<StatusItem> makeStatusItem() override { return std::make_unique<NullStatusItem>(); }
};

using QuitStep = std::function<void(std::unique_ptr<BenchAppDelegate>)>;

// Starts the program over the library folder `library` and runs it until `count`
// refreshes are in and no menu rebuild is waiting; returns the failed refreshes. With
// `quit` the running program is then handed over to be quit; `idleForMs`, if given, is
// set before that to how long ago the program went idle.
int startUntilSettled(const QString& library, int count, const QuitStep& quit = {},
                      qint64* idleForMs = nullptr) {
    MenuPreferences preferences;
    int parsed = 0;
    auto observation = platform::NotificationCenter::defaultCenter().addObserver(
        notificationnames::syncDidReceiveNewArticles, nullptr,
        [&parsed](const platform::Notification&) { ++parsed; });
    auto app = std::make_unique<BenchAppDelegate>(
        AppDelegate::Options{&preferences.defaults, {}, "http://127.0.0.1/", library});
    app->applicationWillFinishLaunching();
    // Idle: every refresh in, the menu made, and the icon searches that followed them
    // done (the network quiet for a moment, as a search reads its page in between).
    QElapsedTimer quiet;
    benchinputs::runEventsUntil([&] {
        if (parsed + app->failures() < count || app->menuExtraManager().isMenuUpdatePending() ||
            !NetworkScheduler::forCurrentThread().isIdle()) {
            quiet.invalidate();
            return false;
        }
        if (!quiet.isValid())
            quiet.start();
        return quiet.elapsed() >= 100;
    });
    app->feedsManager().stopSubscriptions(app->feedsManager().feeds());
    const int failures = app->failures();
    if (idleForMs)
        *idleForMs = quiet.elapsed();
    if (quit)
        quit(std::move(app));
    return failures;
}

void BM_AppStartUntilSettled(benchmark::State& state) {
    if (!ensureGuiApplication()) {
        state.SkipWithError("needs a QApplication: run with --benchmark_filter=AppStart");
        return;
    }
    testsupport::HttpTestServer server;
    QTemporaryDir library;
    {
        FeedsManager feeds;
        for (int f = 0; f < subscriptionCount; ++f) {
            const QString path = QString("/feed/%1.xml").arg(f);
            server.setRoute(path, testsupport::HttpResponseScript::ok(
                                      localFeed(server.url(QString("/site/%1/").arg(f)), f)));
            feeds.appendFeeds({FeedItem::create({}, server.url(path), 30, {}, {})});
        }
        const platform::Status saved = LibraryStorage(library.path()).save(feeds);
        feeds.stopSubscriptions(feeds.feeds());
        if (!saved) {
            state.SkipWithError("could not save the library");
            return;
        }
    }
    for (auto _ : state)
        state.counters["failures"] = startUntilSettled(library.path(), subscriptionCount);
}
BENCHMARK(BM_AppStartUntilSettled)->Unit(benchmark::kMillisecond)->Iterations(1);

// The QApplication and the served library of `state.range(0)` feeds from `hosts` hosts a
// start-up benchmark needs; null, with the benchmark skipped, when either is missing.
std::unique_ptr<const ServedLibrary> serveLibrary(benchmark::State& state, const char* filter, int hosts) {
    if (!ensureGuiApplication()) {
        const std::string reason = std::string("needs a QApplication: run with --benchmark_filter=") + filter;
        state.SkipWithError(reason.c_str());
        return nullptr;
    }
    auto served = std::make_unique<const ServedLibrary>(int(state.range(0)), hosts);
    if (!served->server.ready) {
        state.SkipWithError("bench/feedserver.py did not start");
        return nullptr;
    }
    if (!served->saved) {
        state.SkipWithError("could not save the library");
        return nullptr;
    }
    return served;
}

double cpuSeconds(decltype(RUSAGE_SELF) who = RUSAGE_SELF) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The process's peak resident set in MiB since the last reset.
double peakMiB() {
    return benchinputs::processStatusValue("self", "VmHWM:") / 1024.0;
}

void resetPeak() {
    QFile clearRefs("/proc/self/clear_refs");
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

// The longest late tick of a 5 ms timer on the main thread while it lives.
class StallProbe {
  public:
    StallProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_sinceTick.restart() - 5); });
        m_sinceTick.start();
        m_timer.start(5);
    }
    [[nodiscard]] qint64 longest() const { return m_longest; }

  private:
    qint64 m_longest = 0;
    QElapsedTimer m_sinceTick;
    QTimer m_timer;
};

// curl fetching every feed of a served library, at most `parallel` transfers at once,
// with `headers` on each request.
struct CurlRun {
    double ms = 0;
    double bytes = 0;
    int notModified = 0;
};

CurlRun runCurl(const QString& config, int parallel, const QStringList& headers = {}) {
    QStringList arguments{"--silent",       "--parallel",
                          "--parallel-max", QString::number(parallel),
                          "--write-out",    "%{http_code} %{size_download}\\n",
                          "--config",       config};
    for (const QString& header : headers)
        arguments << "--header" << header;
    QElapsedTimer timer;
    timer.start();
    QProcess curl;
    curl.start("curl", arguments);
    curl.waitForFinished(600000);
    CurlRun run;
    run.ms = double(timer.elapsed());
    for (const QByteArray& line : curl.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        run.notModified += fields.value(0) == "304";
        run.bytes += fields.value(1).toDouble();
    }
    return run;
}

// Start-up against the feed server until every refresh is in and no menu rebuild is
// waiting: wall time, CPU time (all threads), peak memory, the longest stall of the
// main thread as a 5 ms timer sees it, and the floor: curl fetching the same feeds.
// Raise `ulimit -n` first: one connection per subscription may be open at once.
void BM_AppStartFromFeedServer(benchmark::State& state) {
    const auto served = serveLibrary(state, "AppStart", int(state.range(1)));
    if (!served)
        return;
    const int count = int(state.range(0));
    const QString& library = served->library;
    const CurlRun floor = runCurl(served->server.curlConfig, 64);
    const double floorMs = floor.ms;
    // The bytes of every feed document, the measure the peak is held against.
    const double documentBytes = floor.bytes;

    for (auto _ : state) {
        resetPeak();
        // What the process holds before the start (libraries, the harness): the peak
        // above it is what the start itself costs.
        const double baseMiB = benchinputs::processStatusValue("self", "VmRSS:") / 1024.0;
        const double cpuBefore = cpuSeconds();
        const double mainCpuBefore = cpuSeconds(RUSAGE_THREAD);
        QElapsedTimer wall;
        wall.start();
        StallProbe probe;
        // The program never tears its objects down (it ends with _exit); this harness
        // does, inside the figures above. These are taken before it.
        qint64 settledStall = 0;
        double settledMainCpu = 0;
        const int failures = startUntilSettled(library, count, [&](std::unique_ptr<BenchAppDelegate>) {
            settledStall = probe.longest();
            settledMainCpu = cpuSeconds(RUSAGE_THREAD) - mainCpuBefore;
        });
        const double wallMs = double(wall.elapsed());
        const qint64 longestStall = probe.longest();
        state.counters["settled_stall_ms"] = double(settledStall);
        state.counters["settled_main_cpu_s"] = settledMainCpu;
        state.counters["wall_ms"] = wallMs;
        state.counters["cpu_s"] = cpuSeconds() - cpuBefore;
        // The main thread alone: less swayed by a loaded machine than the wall time.
        state.counters["main_cpu_s"] = cpuSeconds(RUSAGE_THREAD) - mainCpuBefore;
        state.counters["peak_MiB"] = peakMiB();
        state.counters["longest_stall_ms"] = double(longestStall);
        state.counters["floor_ms"] = floorMs;
        state.counters["wall_per_floor"] = wallMs / std::max(1.0, floorMs);
        state.counters["docs_MiB"] = documentBytes / (1024.0 * 1024.0);
        state.counters["peak_per_docs"] = peakMiB() * 1024.0 * 1024.0 / std::max(1.0, documentBytes);
        state.counters["base_MiB"] = baseMiB;
        state.counters["growth_per_docs"] =
            (peakMiB() - baseMiB) * 1024.0 * 1024.0 / std::max(1.0, documentBytes);
        state.counters["failures"] = failures;
    }
}
// Every feed from one host, and from 16: there the limit of connections per host no
// longer bounds the start, as in a library of many sites.
BENCHMARK(BM_AppStartFromFeedServer)
    ->ArgsProduct({{100, 500, 2000}, {1, 16}})
    ->ArgNames({"feeds", "hosts"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A first start against the feed server that quits and saves, then a second start
// over the library it saved: every feed answers its validators with 304. Reports
// both wall times and their ratio, the same for the work alone (first start until
// everything it fetched is written, second until idle), the second start's CPU, main-thread CPU,
// longest main-thread stall and peak (the peak includes what the first start left
// in the heap of this process), and the second start against curl's conditional requests
// for the same feeds over as many connections.
void BM_AppSecondStartFromFeedServer(benchmark::State& state) {
    const auto served = serveLibrary(state, "AppSecondStart", int(state.range(1)));
    if (!served)
        return;
    const int count = int(state.range(0));
    const int hosts = int(state.range(1));
    const QString& library = served->library;
    // The floor of the second start: curl asking for every feed with its validator (the
    // server names every feed's version "v1") over as many connections as the program
    // opens, 6 a host and 48 in all.
    const CurlRun floor = runCurl(served->server.curlConfig, std::min(48, 6 * hosts),
                                  {QStringLiteral("If-None-Match: \"v1\"")});
    if (floor.notModified != count) {
        state.SkipWithError("the feed server did not answer every conditional request with 304");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        // Also the work alone: the first start until idle with everything it fetched
        // written (the quit's save writes what waits), the second until idle; neither
        // with the moment that confirms it idle, nor the teardown the program never runs.
        qint64 idleFor = 0;
        double firstSavedMs = 0;
        const int firstFailures = startUntilSettled(
            library, count,
            [&](std::unique_ptr<BenchAppDelegate> app) {
                app->applicationWillTerminate();
                firstSavedMs = double(wall.elapsed() - idleFor);
            },
            &idleFor);
        const double firstMs = double(wall.elapsed());
        // What the first start left on its way (a save's completion holding the last
        // copies of its texts, once the subscriptions are gone) ends before the second
        // begins: the program never runs two starts in one process.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        wall.restart();
        resetPeak();
        const double cpuBefore = cpuSeconds();
        const double mainCpuBefore = cpuSeconds(RUSAGE_THREAD);
        StallProbe probe;
        qint64 settledStall = 0;
        double settledMainCpu = 0;
        double secondIdleMs = 0;
        const int failures = startUntilSettled(
            library, count,
            [&](std::unique_ptr<BenchAppDelegate>) {
                secondIdleMs = double(wall.elapsed() - idleFor);
                settledStall = probe.longest();
                settledMainCpu = cpuSeconds(RUSAGE_THREAD) - mainCpuBefore;
            },
            &idleFor);
        const double secondMs = double(wall.elapsed());
        state.counters["second_settled_stall_ms"] = double(settledStall);
        state.counters["second_settled_main_cpu_s"] = settledMainCpu;
        state.counters["second_longest_stall_ms"] = double(probe.longest());
        state.counters["second_main_cpu_s"] = cpuSeconds(RUSAGE_THREAD) - mainCpuBefore;
        state.counters["first_ms"] = firstMs;
        state.counters["second_ms"] = secondMs;
        state.counters["second_per_first"] = secondMs / std::max(1.0, firstMs);
        state.counters["first_saved_ms"] = firstSavedMs;
        state.counters["second_idle_ms"] = secondIdleMs;
        state.counters["second_idle_per_first_saved"] = secondIdleMs / std::max(1.0, firstSavedMs);
        state.counters["floor_304_ms"] = floor.ms;
        state.counters["second_idle_per_floor_304"] = secondIdleMs / std::max(1.0, floor.ms);
        state.counters["second_cpu_s"] = cpuSeconds() - cpuBefore;
        state.counters["second_peak_MiB"] = peakMiB();
        state.counters["failures"] = firstFailures + failures;
    }
}
BENCHMARK(BM_AppSecondStartFromFeedServer)
    ->ArgsProduct({{500, 2000}, {1, 16}})
    ->ArgNames({"feeds", "hosts"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The quit after a day of reading: the program starts against the feed server of
// `state.range(0)` feeds until settled and waits until the saves that caused are
// written, every article of the first `state.range(1)` subscriptions is marked read
// (each of their read-state files changes), and then it quits as the program does: the
// termination steps, which save the library and wait for a save under way, and the
// teardown of everything the program made. Reports the quit's wall and CPU time (all
// threads), the part of both the termination steps take (the rest is the teardown), the
// bytes written, and `saved` = 1 when a fresh load of the folder finds every mark.
void BM_AppQuitFromFeedServer(benchmark::State& state) {
    const auto served = serveLibrary(state, "AppQuit", 1);
    if (!served)
        return;
    const int count = int(state.range(0));
    const auto markedSubscriptions = size_t(state.range(1));
    for (auto _ : state) {
        double quitMs = 0;
        double saveMs = 0;
        double saveCpu = 0;
        double quitCpu = 0;
        double writtenMiB = 0;
        size_t marked = 0;
        const int failures =
            startUntilSettled(served->library, count, [&](std::unique_ptr<BenchAppDelegate> app) {
                // The saves the start caused are made 2 s after their changes.
                QElapsedTimer idle;
                idle.start();
                benchinputs::runEventsUntil([&] { return idle.elapsed() > 5000; });
                FeedsManager& library = app->feedsManager();
                const auto items = FeedsManager::feedItems(library.feeds());
                std::vector<FeedItemArticlePtr> articles;
                for (size_t i = 0; i < std::min(markedSubscriptions, items.size()); ++i) {
                    for (const auto& article : items[i]->articles())
                        articles.push_back(article);
                }
                marked = articles.size();
                library.markArticles(articles, ArticleStateFilter::read);
                const double cpuBefore = cpuSeconds();
                const double writtenBefore = benchinputs::writtenBytes();
                QElapsedTimer wall;
                wall.start();
                const bool saved = app->applicationWillTerminate();
                writtenMiB = (benchinputs::writtenBytes() - writtenBefore) / (1024.0 * 1024.0);
                saveMs = double(wall.elapsed());
                saveCpu = cpuSeconds() - cpuBefore;
                app.reset();
                quitMs = double(wall.elapsed());
                quitCpu = cpuSeconds() - cpuBefore;
                if (!saved)
                    state.SkipWithError("the quit did not save");
            });
        FeedsManager reloaded;
        LibraryStorage(served->library, InertFeedSession::factory()).load(reloaded);
        size_t readOnDisk = 0;
        for (const auto& item : FeedsManager::feedItems(reloaded.feeds())) {
            for (auto it = item->articleStateCache().cbegin(); it != item->articleStateCache().cend(); ++it)
                readOnDisk += it.value() == 1 ? 1 : 0;
        }
        reloaded.stopSubscriptions(reloaded.feeds());
        state.counters["quit_ms"] = quitMs;
        state.counters["quit_cpu_s"] = quitCpu;
        state.counters["save_ms"] = saveMs;
        state.counters["save_cpu_s"] = saveCpu;
        state.counters["written_MiB"] = writtenMiB;
        state.counters["marked"] = double(marked);
        state.counters["saved"] = marked > 0 && readOnDisk == marked ? 1 : 0;
        state.counters["failures"] = failures;
    }
}
BENCHMARK(BM_AppQuitFromFeedServer)
    ->Args({2000, 20})
    ->Args({2000, 2000})
    ->ArgNames({"feeds", "read"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Mark All Read chosen in the status menu over 500 top-level subscriptions of 50
// unread articles each: one sync path per top-level entry, then the loop runs until
// the collections have reloaded and the menu is rebuilt. Each run starts from every
// article unread and the menu settled.
void BM_StatusMenuMarkAllRead(benchmark::State& state) {
    if (!ensureGuiApplication()) {
        state.SkipWithError("needs a QApplication: run with --benchmark_filter=StatusMenu");
        return;
    }
    MenuPreferences preferences;
    QTemporaryDir library;
    BenchAppDelegate app(AppDelegate::Options{&preferences.defaults, InertFeedSession::factory(),
                                              "http://127.0.0.1/", library.path()});
    // As a started program: registered defaults, and a launcher badge counting unread articles.
    app.registerDefaultPreferences();
    app.setActivationPolicy(false);
    FeedsManager& feeds = app.feedsManager();
    appendInertLibrary(feeds);
    MenuExtraManager& menu = app.menuExtraManager();
    const auto settle = [&menu] {
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        while (menu.isMenuUpdatePending());
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    };
    double wallMs = 0;
    double cpu = 0;
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        feeds.setArticlesState(ArticleStateFilter::unread, nullptr);
        UISyncDispatcher::syncUserInterface();
        settle();
        QAction* markAllRead = menu.cachedMenuItem(MenuType::Kind::markAllRead);
        if (!markAllRead || !markAllRead->isEnabled()) {
            state.SkipWithError("the menu has no enabled Mark All Read item");
            return;
        }
        resetPeak();
        state.ResumeTiming();
        const double cpuBefore = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        markAllRead->trigger();
        settle();
        wallMs += double(wall.elapsed());
        cpu += cpuSeconds() - cpuBefore;
        peak = std::max(peak, peakMiB());
        if (!feeds.articles(ArticleStateFilter::unread, nullptr).empty()) {
            state.SkipWithError("articles were left unread");
            return;
        }
    }
    state.counters["wall_ms"] = wallMs / double(state.iterations());
    state.counters["cpu_ms"] = 1000 * cpu / double(state.iterations());
    state.counters["peak_MiB"] = peak;
    state.counters["articles"] = subscriptionCount * articlesPerFeed;
}
BENCHMARK(BM_StatusMenuMarkAllRead)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
