// The status menu over a large library: 500 subscriptions of 50 articles each (25,000
// articles). One rebuild of the whole menu, and a start-up that loads the library
// from its folder, fetches every feed from a loopback server and runs until every
// refresh is in and every menu rebuild it caused has run.
//
// Needs a QApplication: run these on their own (--benchmark_filter=StatusMenu|AppStart),
// since the other benchmarks make a QCoreApplication first.
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

#include "app/appdelegate.h"
#include "app/statusmenu/menuextramanager.h"
#include "app/statusmenu/statusitem.h"
#include "app/uisyncdispatcher.h"
#include "model/feedsmanager.h"
#include "model/inertfeedsession.h"
#include "model/librarystorage.h"
#include "model/preferencekeys.h"
#include "platform/mainqueue.h"
#include "platform/notificationcenter.h"
#include "platform/userdefaults.h"
#include "support/httptestserver.h"

namespace {

constexpr int subscriptionCount = 500;
constexpr int articlesPerFeed = 50;

bool ensureGuiApplication() {
    static int argc = 1;
    static char name[] = "newsdrop_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        if (qgetenv("QT_QPA_PLATFORM").isEmpty())
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

class NullStatusItem : public StatusItem {
  public:
    void setIcon(const QIcon&) override {}
    void setToolTip(const QString&) override {}
    void setMenu(QMenu*) override {}
    void show() override {}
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
    MenuPreferences() {
        defaults.registerDefaults({{preferencekeys::showFeedsBrowser, true},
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
                                   {preferencekeys::hideFBOnStartup, true}});
    }
};

void BM_StatusMenuRebuild(benchmark::State& state) {
    if (!ensureGuiApplication()) {
        state.SkipWithError("needs a QApplication: run with --benchmark_filter=StatusMenu");
        return;
    }
    MenuPreferences preferences;
    FeedsManager feedsManager;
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
        feedsManager.feeds().push_back(item);
    }
    MenuExtraManager manager({feedsManager, preferences.defaults, std::make_unique<NullStatusItem>()});
    for (auto _ : state) {
        manager.buildMenu();
        manager.updateStatusItem();
    }
    state.counters["articles"] = subscriptionCount * articlesPerFeed;
}
BENCHMARK(BM_StatusMenuRebuild)->Unit(benchmark::kMillisecond)->Iterations(5);

class BenchAppDelegate : public AppDelegate {
  public:
    using AppDelegate::AppDelegate;
    int failures = 0;
    void notifyError(const FeedItemPtr&) override { ++failures; }

  protected:
    std::unique_ptr<StatusItem> makeStatusItem() override { return std::make_unique<NullStatusItem>(); }
};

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
            feeds.feeds().push_back(FeedItem::create({}, server.url(path), 30, {}, {}));
        }
        LibraryStorage(library.path()).save(feeds);
        feeds.stopSubscriptions(feeds.feeds());
    }
    for (auto _ : state) {
        MenuPreferences preferences;
        int parsed = 0;
        auto observation = platform::NotificationCenter::defaultCenter().addObserver(
            UISyncDispatcher::didReceiveNewArticlesNotification, nullptr,
            [&parsed](const platform::Notification&) { ++parsed; });
        BenchAppDelegate app(
            AppDelegate::Options{&preferences.defaults, {}, "http://127.0.0.1/", library.path()});
        app.applicationWillFinishLaunching();
        while (parsed + app.failures < subscriptionCount)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        // Rebuilds run in request order: once this marker runs, every one asked for has run.
        bool settled = false;
        platform::dispatchToMain([&settled] { settled = true; });
        while (!settled)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        state.counters["failures"] = app.failures;
        app.feedsManager().stopSubscriptions(app.feedsManager().feeds());
    }
}
BENCHMARK(BM_AppStartUntilSettled)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
