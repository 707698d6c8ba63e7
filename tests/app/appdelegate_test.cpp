/*
 * Drives the application delegate through start-up and termination with a temporary library
 * folder, test defaults and counting session factories, so tests can tell how many subscription
 * sessions were made and how often each fetched. writeLibrary saves a library file the way an
 * earlier run would; FirstRunDesktop sets up an XDG desktop that already names this program as the
 * feed-link handler; BrowserRecordingAppDelegate swaps in window and tray doubles to see when the
 * feeds browser would appear. The start tests follow applicationWillFinishLaunching: on a first
 * run the splash holds everything back until dismissed, then the library loads, the default feed
 * is added at most once and every subscription fetches once. The termination tests raise SIGTERM
 * through a UnixSignalWatcher and check which files get written.
 */
#include <QDBusConnection>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>

#include "app/system/systemeventhandler.h"
#include "app/actions/actionwindows.h"
#include "app/storyboardregistry.h"
#include "app/terminationhandler.h"
#include "browser/splash/splashwindowcontroller.h"
#include "buildconfig.h"
#include "model/librarystorage.h"
#include "model/preferencekeys.h"
#include "model/savedarticlesmanager.h"
#include "platform/launcherbadge.h"
#include "platform/unixsignalwatcher.h"
#include "support/dbussignalrecorder.h"
#include "support/eventloop.h"
#include "support/alerttestsupport.h"
#include "support/xdgfixture.h"
#include "trayfreeappdelegate.h"
#include "ui/uisyncdispatcher.h"

namespace {

// Writes a library file holding `feeds` into `folder`, as an earlier run would have.
void writeLibrary(const QString& folder, const std::vector<FeedPtr>& feeds) {
    // A throwaway manager that only exists to produce the file; its subscriptions are stopped at
    // the end so nothing of them outlives the helper.
    FeedsManager manager;
    manager.appendFeeds(feeds);
    // Only the library file: the folder has no subfolders for the subscriptions' files.
    (void)LibraryStorage(folder).save(manager);
    manager.stopSubscriptions(manager.feeds());
}

// A first run on a desktop where this program already handles feed links, so no
// question holds the start back; no launcher icon, no feeds browser.
struct FirstRunDesktop {
    // The mimeapps.list entry makes this program's desktop file the handler of the feed scheme;
    // the defaults mark a first run with no launcher icon and no feeds browser at start.
    FirstRunDesktop() {
        xdg.write("config/mimeapps.list",
                  "[Default Applications]\nx-scheme-handler/feed=" + own.toUtf8() + "\n");
        defaults->setValue(preferencekeys::isFrstLaunch, true);
        defaults->setValue(preferencekeys::hideInDock, true);
        defaults->setValue(preferencekeys::hideFBOnStartup, true);
    }
    // Declared before xdg because members are initialised in declaration order and xdg's
    // initialiser reads own.
    const QString own = QString::fromUtf8(buildconfig::appId) + ".desktop";
    testsupport::XdgFixture xdg{own};
    TestDefaults defaults;
};

} // namespace

// One top-level subscription and one inside a group: two subscriptions, so two fetches.
TEST(AppStart, LaterRunLoadsTheLibraryAndFetchesEverySubscription) {
    TestDefaults defaults;
    defaults->setValue(preferencekeys::isFrstLaunch, false);
    QTemporaryDir library;
    CountingSessions written;
    writeLibrary(library.path(),
                 {makeFeedItem(written, "Loaded"), makeGroup("Group", {makeFeedItem(written, "Inner")})});
    CountingSessions sessions;
    // Arguments are the defaults, the session factory and the library folder; the default feed
    // address is optional.
    TrayFreeAppDelegate app(*defaults, sessions, library.path());

    app.applicationWillFinishLaunching();
    // Each fetch waits for its subscription's stored files, read off the start turn.
    EXPECT_EQ(sessions.fetches(), 0);
    // The fetches arrive on later turns of the event loop, so the test waits for them.
    ASSERT_TRUE(testsupport::waitUntil([&] { return sessions.fetches() == 2; }));
    EXPECT_TRUE(app.feedsManager().allowUpdates());
    // feeds() lists top-level entries, the group counting as one, so 2 means no default feed was
    // added.
    EXPECT_EQ(app.feedsManager().feeds().size(), 2u); // no default feed on a later run
    // feedItems flattens groups, so the grouped subscription must have its timer too.
    for (const FeedItemPtr& item : FeedsManager::feedItems(app.feedsManager().feeds()))
        EXPECT_TRUE(item->vellumSessionTimer()) << item->name().toStdString();
}

// The subscription deleted between launch and its delayed fetch must not fetch: 99 fetches and
// none from the session of index 90.
TEST(AppStart, ALargeLibraryFetchesOverLaterTurnsAndSkipsWhatWasDeletedMeanwhile) {
    TestDefaults defaults;
    defaults->setValue(preferencekeys::isFrstLaunch, false);
    QTemporaryDir library;
    CountingSessions written;
    std::vector<FeedPtr> feeds;
    for (int i = 0; i < 100; ++i)
        feeds.push_back(makeFeedItem(written, QString::number(i)));
    writeLibrary(library.path(), feeds);
    CountingSessions sessions;
    TrayFreeAppDelegate app(*defaults, sessions, library.path());

    app.applicationWillFinishLaunching();
    // Every timer runs at once; the fetches wait for the stored files, read off the
    // start turn.
    for (const auto& item : FeedsManager::feedItems(app.feedsManager().feeds()))
        ASSERT_NE(item->vellumSessionTimer(), nullptr);
    EXPECT_EQ(sessions.fetches(), 0);

    const FeedPtr deleted = app.feedsManager().feeds()[90];
    app.feedsManager().deleteFeed(deleted, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return sessions.fetches() == 99; }));
    // Drains after the 99th fetch so a late fetch of the deleted subscription would still be
    // counted.
    testsupport::drainEvents();
    // sessions.made follows load order here, so entry 90 is the deleted subscription's session.
    for (size_t i = 0; i < sessions.made.size(); ++i)
        EXPECT_EQ(sessions.made[i]->fetches, i == 90 ? 0 : 1) << i;
}

TEST(AppStart, FirstRunAddsTheDefaultFeedToTheLoadedLibraryOnce) {
    const QString defaultURL = "http://127.0.0.1/default.xml";
    const struct Row {
        const char* name;
        QStringList libraryFile; // addresses an earlier run saved
        QStringList expected;
    } rows[] = {
        {"no library", {}, {defaultURL}},
        {"a library without it", {"http://127.0.0.1/mine.xml"}, {"http://127.0.0.1/mine.xml", defaultURL}},
        // The settings were reset but the library kept: it is not added a second time.
        {"a library that holds it",
         {"http://127.0.0.1/mine.xml", defaultURL},
         {"http://127.0.0.1/mine.xml", defaultURL}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own desktop, defaults and library.
        FirstRunDesktop firstRun;
        TestDefaults& defaults = firstRun.defaults;
        QTemporaryDir library;
        if (!row.libraryFile.isEmpty()) {
            CountingSessions written;
            std::vector<FeedPtr> feeds;
            for (const QString& url : row.libraryFile)
                feeds.push_back(FeedItem::create("Saved", QUrl(url), 30, {}, {}, written.factory()));
            writeLibrary(library.path(), feeds);
        }
        CountingSessions sessions;
        // The default feed address is passed explicitly so rows can put the same address in the
        // saved library.
        TrayFreeAppDelegate app(*defaults, sessions, library.path(), defaultURL);

        // A first run shows only the splash; dismissing it starts the program.
        app.applicationWillFinishLaunching();
        SplashWindowController* splash = storyboard::sharedSplashWindowController();
        ASSERT_TRUE(splash);
        EXPECT_TRUE(splash->isVisible());
        EXPECT_TRUE(defaults->boolForKey(preferencekeys::isFrstLaunch));
        EXPECT_FALSE(app.systemEventHandler().isObservingSystemEvents());
        // No session exists until the splash is dismissed, so the library has not been loaded.
        EXPECT_TRUE(sessions.made.empty()) << "no library before the splash is dismissed";
        splash->findChild<QPushButton*>("splashButton")->click();
        EXPECT_FALSE(splash->isVisible());
        EXPECT_TRUE(app.systemEventHandler().isObservingSystemEvents());
        EXPECT_FALSE(defaults->boolForKey(preferencekeys::isFrstLaunch));

        QStringList addresses;
        for (const FeedItemPtr& item : FeedsManager::feedItems(app.feedsManager().feeds())) {
            addresses << item->vellumSession().url().toString();
            // Every loaded or added subscription reports through the shared UI dispatcher.
            EXPECT_EQ(item->delegate(), UISyncDispatcher::shared());
        }
        EXPECT_EQ(addresses, row.expected);
        // The flag is set only when the library lacked the default address and it was added.
        const bool isAdded = !row.libraryFile.contains(defaultURL);
        EXPECT_EQ(defaults->boolForKey(preferencekeys::addedDefaultFeed), isAdded);
        // One fetch each: a second fetch of the default feed would cancel its first.
        ASSERT_EQ(sessions.made.size(), size_t(row.expected.size()));
        // Waits until every session has fetched, drains, and then requires exactly one fetch each.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return std::all_of(sessions.made.begin(), sessions.made.end(),
                               [](const auto& session) { return session->fetches > 0; });
        }));
        testsupport::drainEvents();
        for (const auto& session : sessions.made)
            EXPECT_EQ(session->fetches, 1);
    }
}

// Quitting while the first run's splash, or the question after it, is open must leave both library
// files byte for byte as they were.
TEST(AppTermination, QuitDuringTheFirstRunSplashOrQuestionLeavesTheLibraryFiles) {
    const QString own = QString::fromUtf8(buildconfig::appId) + ".desktop";
    for (const bool isQuestionOpen : {false, true}) {
        SCOPED_TRACE(isQuestionOpen ? "default-reader question open" : "splash open");
        // No handler of feed links yet: the first run asks.
        testsupport::XdgFixture xdg(own);
        TestDefaults defaults;
        defaults->setValue(preferencekeys::isFrstLaunch, true);
        defaults->setValue(preferencekeys::hideInDock, true);
        QTemporaryDir library;
        CountingSessions written;
        const FeedItemPtr mine = makeFeedItem(written, "Mine", {{"Kept article"}});
        writeLibrary(library.path(), {mine});
        SavedArticlesManager saved(library.path());
        saved.setSavedArticles({mine->articles().front()});
        EXPECT_TRUE(saved.save());
        // An unreadable or missing file yields an empty array, so the two ASSERT_FALSE checks also
        // prove both files exist.
        const auto bytes = [&](const QString& name) {
            QFile file(library.filePath(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray libraryBefore = bytes("Feeds.newsdrop");
        const QByteArray savedBefore = bytes("Saved Articles.newsdrop");
        ASSERT_FALSE(libraryBefore.isEmpty());
        ASSERT_FALSE(savedBefore.isEmpty());

        CountingSessions sessions;
        auto app = std::make_unique<TrayFreeAppDelegate>(*defaults, sessions, library.path());
        platform::UnixSignalWatcher watcher({SIGTERM});
        TerminationHandler termination(*app, &watcher);
        app->applicationWillFinishLaunching();
        QPushButton* splashButton =
            storyboard::sharedSplashWindowController()->findChild<QPushButton*>("splashButton");
        if (isQuestionOpen) {
            splashButton->click();
            ASSERT_TRUE(shownAlert());
        }

        // The signal is delivered to this process; the watcher turns it into the handler's
        // termination, which the test waits for.
        std::raise(SIGTERM);
        ASSERT_TRUE(testsupport::waitUntil([&] { return termination.hasTerminated(); }));
        EXPECT_EQ(bytes("Feeds.newsdrop"), libraryBefore);
        EXPECT_EQ(bytes("Saved Articles.newsdrop"), savedBefore);

        // The answer comes to nobody once the program is gone.
        if (!isQuestionOpen)
            splashButton->click();
        app.reset();
        if (QMessageBox* question = shownAlert())
            click(*question, "Cancel");
        testsupport::drainEvents();
    }
}

// Closing the splash through its window has the same effect as its button, and a second close does
// not start the program again.
TEST(AppStart, ClosingTheSplashByItsTitleBarStartsTheProgramOnce) {
    FirstRunDesktop firstRun;
    TestDefaults& defaults = firstRun.defaults;
    QTemporaryDir library;
    CountingSessions sessions;
    TrayFreeAppDelegate app(*defaults, sessions, library.path());

    app.applicationWillFinishLaunching();
    SplashWindowController* splash = storyboard::sharedSplashWindowController();
    ASSERT_TRUE(splash->isVisible());
    splash->close();
    EXPECT_TRUE(app.systemEventHandler().isObservingSystemEvents());
    ASSERT_EQ(sessions.made.size(), 1u);
    EXPECT_EQ(sessions.made[0]->fetches, 1);

    splash->close();
    EXPECT_EQ(sessions.made.size(), 1u);
    EXPECT_EQ(sessions.made[0]->fetches, 1) << "the start ran once";
}

TEST(AppStart, DefaultFeedIsAddedOnlyOnceAndOnlyForAUsableAddress) {
    struct Row {
        const char* name;
        const char* url;
        bool alreadyAdded;
        bool alreadySubscribed;
        bool expectAdded;
    } rows[] = {
        {"fresh", "http://127.0.0.1/default.xml", false, false, true},
        {"flag set", "http://127.0.0.1/default.xml", true, false, false},
        {"not a URL", "http://[bad", false, false, false},
        {"already in the library", "http://127.0.0.1/default.xml", false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestDefaults defaults;
        defaults->setValue(preferencekeys::addedDefaultFeed, row.alreadyAdded);
        CountingSessions sessions;
        QTemporaryDir library;
        TrayFreeAppDelegate app(*defaults, sessions, library.path(), row.url);
        if (row.alreadySubscribed)
            app.feedsManager().appendFeeds(
                {FeedItem::create("Mine", QUrl(row.url), 30, {}, {}, sessions.factory())});
        const size_t before = app.feedsManager().feeds().size();
        app.addDefaultFeedIfNeeded();
        EXPECT_EQ(app.feedsManager().feeds().size(), before + (row.expectAdded ? 1 : 0));
        EXPECT_EQ(defaults->boolForKey(preferencekeys::addedDefaultFeed),
                  row.alreadyAdded || row.expectAdded);
        // The start sequence that follows fetches it; adding only gives it a timer.
        EXPECT_EQ(sessions.fetches(), 0);
        EXPECT_EQ(runningTimers(app.feedsManager()), row.expectAdded ? 1 : 0);
    }
}

// SIGTERM writes both the library and the saved articles, and the quit afterwards writes nothing
// more.
TEST(AppTermination, SigtermWritesTheLibraryAndTheSavedArticlesOnce) {
    TestDefaults defaults;
    defaults->setValue(preferencekeys::hideFBOnStartup, true);
    defaults->setValue(preferencekeys::isFrstLaunch, false);
    CountingSessions sessions;
    QTemporaryDir library;
    TrayFreeAppDelegate app(*defaults, sessions, library.path());
    platform::UnixSignalWatcher watcher({SIGTERM});
    TerminationHandler termination(app, &watcher);
    app.applicationWillFinishLaunching();
    FeedItemPtr feed = makeFeedItem(sessions, "Kept", {{"Saved one"}});
    app.feedsManager().appendFeeds({feed});
    app.savedArticlesManager().setSavedArticles({feed->articles().front()});

    std::raise(SIGTERM);
    ASSERT_TRUE(testsupport::waitUntil([&] { return termination.hasTerminated(); }));
    EXPECT_TRUE(QFile::exists(library.filePath("Feeds.newsdrop")));
    EXPECT_TRUE(QFile::exists(library.filePath("Saved Articles.newsdrop")));

    // The quit that follows the signal runs aboutToQuit's handler again: nothing more.
    const QString moved = library.filePath("after-signal");
    // Moving the file away shows a second termination does not write it again: had it saved, the
    // file would exist once more.
    ASSERT_TRUE(QFile::rename(library.filePath("Feeds.newsdrop"), moved));
    termination.terminate();
    EXPECT_FALSE(QFile::exists(library.filePath("Feeds.newsdrop")));
    ASSERT_TRUE(QFile::rename(moved, library.filePath("Feeds.newsdrop")));

    // The next start finds what the signal saved.
    CountingSessions nextSessions;
    TrayFreeAppDelegate next(*defaults, nextSessions, library.path());
    next.applicationWillFinishLaunching();
    ASSERT_EQ(next.feedsManager().feeds().size(), 1u);
    EXPECT_EQ(next.feedsManager().feeds().front()->name(), "Kept");
    EXPECT_EQ(next.savedArticlesManager().savedArticles().size(), 1u);
}

// With a launcher icon one badge update precedes the marker, carrying this program's desktop URI;
// without one, none does.
TEST(AppStart, LauncherBadgeOnlyWithALauncherIcon) {
    for (const bool hideInDock : {false, true}) {
        SCOPED_TRACE(hideInDock);
        testsupport::DBusSignalRecorder recorder(platform::LauncherBadge::interfaceName, "Update");
        ASSERT_TRUE(recorder.isListening());
        TestDefaults defaults;
        defaults->setValue(preferencekeys::isFrstLaunch, false);
        defaults->setValue(preferencekeys::hideInDock, hideInDock);
        CountingSessions sessions;
        QTemporaryDir library;
        TrayFreeAppDelegate app(*defaults, sessions, library.path());
        app.applicationWillFinishLaunching();
        testsupport::drainEvents();
        // A marker sent after the start: every earlier signal has arrived with it.
        platform::LauncherBadge marker("marker");
        marker.clear();
        // Badge updates may go on after the marker (queued menu updates), so look for
        // the marker anywhere and count only what came before it.
        // Other test processes share the bus and send badges of the same id: only this
        // process's signals count.
        const auto ours = [&] {
            QList<QDBusMessage> messages;
            for (const QDBusMessage& message : recorder.messages()) {
                if (message.service() == QDBusConnection::sessionBus().baseService())
                    messages.append(message);
            }
            return messages;
        };
        const auto markerIndex = [&]() -> int {
            const auto messages = ours();
            for (int i = 0; i < int(messages.size()); ++i) {
                if (messages[i].arguments().value(0).toString() == marker.appUri())
                    return i;
            }
            return -1;
        };
        ASSERT_TRUE(testsupport::waitUntil([&] { return markerIndex() >= 0; }));
        // Index 0 means none of this process's badge signals came before the marker.
        EXPECT_EQ(markerIndex(), hideInDock ? 0 : 1);
        if (!hideInDock) {
            EXPECT_EQ(ours().front().arguments().value(0).toString(),
                      QString("application://%1.desktop").arg(buildconfig::appId));
        }
    }
}

namespace {

// Records when the feeds browser would come up, with the library size at that moment.
class BrowserRecordingWindows : public ActionWindows {
  public:
    // Called when the browser would be shown, so shownWith holds the library size at that moment.
    std::function<size_t()> librarySize;
    std::vector<size_t> shownWith;
    void showFeedsBrowser(const FeedPtr&) override { shownWith.push_back(librarySize()); }
    void showArticleWindow(const FeedItemArticlePtr&) override {}
    void showEnclosure(const VellumEnclosurePtr&, const QString&) override {}
};

// Built by a free function because the options must exist before the AppDelegate base is
// constructed.
AppDelegate::Options recordingBrowserOptions(platform::UserDefaults& defaults, CountingSessions& sessions,
                                             const QString& libraryFolder) {
    AppDelegate::Options options{&defaults, sessions.factory(), "http://127.0.0.1/default.xml",
                                 libraryFolder};
    options.windows = std::make_unique<BrowserRecordingWindows>();
    return options;
}

// Lends the test its feeds browser and tray entry.
class BrowserRecordingAppDelegate : public AppDelegate {
  public:
    BrowserRecordingAppDelegate(platform::UserDefaults& defaults, CountingSessions& sessions,
                                const QString& libraryFolder)
        : AppDelegate(recordingBrowserOptions(defaults, sessions, libraryFolder)),
          browser(static_cast<BrowserRecordingWindows&>(windows())) {
        browser.librarySize = [this] { return feedsManager().feeds().size(); };
    }
    BrowserRecordingWindows& browser;
    RecordingStatusItem* statusItem = nullptr;

  protected:
    // Keeps a pointer to the tray double so tests can change whether a tray host is present.
    std::unique_ptr<StatusItem> makeStatusItem() override {
        auto item = std::make_unique<RecordingStatusItem>();
        statusItem = item.get();
        return item;
    }
};

// A first run over a library an earlier install left with one subscription, held at
// the splash.
struct FirstRunAtTheSplash {
    // Members are built first, app last; the library is written before the launch, so it is loaded
    // when the splash is dismissed.
    FirstRunAtTheSplash() {
        writeLibrary(library.path(), {makeFeedItem(written, "Mine")});
        app.applicationWillFinishLaunching();
    }
    void dismissSplash() {
        storyboard::sharedSplashWindowController()->findChild<QPushButton*>("splashButton")->click();
        testsupport::drainEvents();
    }
    FirstRunDesktop desktop;
    QTemporaryDir library;
    CountingSessions written;
    CountingSessions sessions;
    // Declared last so the desktop's defaults, the library folder and sessions exist before the
    // delegate is built.
    BrowserRecordingAppDelegate app{*desktop.defaults, sessions, library.path()};
};

} // namespace

// Requests for the feeds browser while the splash is up are held back and answered once, after
// dismissal.
TEST(AppStart, FeedsBrowserAskedForDuringTheFirstRunComesUpOnceTheLibraryIsLoaded) {
    FirstRunAtTheSplash firstRun;
    BrowserRecordingAppDelegate& app = firstRun.app;

    // The launcher's action and a second start while the splash is up.
    app.systemEventHandler().activateAction("show-feeds-browser");
    app.systemEventHandler().activate();
    testsupport::drainEvents();
    EXPECT_TRUE(app.browser.shownWith.empty());

    firstRun.dismissSplash();
    // Once, with the loaded library and the default feed ("hideFBOnStartup" is set).
    EXPECT_EQ(app.browser.shownWith, std::vector<size_t>{2});
}

// The program's own arguments arrive while a first run's splash is up: they wait for
// the loaded library instead of being dropped.
TEST(AppStart, AddressesHandedOverDuringTheFirstRunAreOpenedOnceTheLibraryIsLoaded) {
    FirstRunAtTheSplash firstRun;
    BrowserRecordingAppDelegate& app = firstRun.app;
    const QString address = QStringLiteral("https://handed.example/feed.xml");
    // The address handed over at the splash is not subscribed until the library is loaded.
    app.systemEventHandler().openArguments({address});
    testsupport::drainEvents();
    EXPECT_EQ(app.feedsManager().feedItemWithURL(QUrl(address)), nullptr);

    firstRun.dismissSplash();
    EXPECT_NE(app.feedsManager().feedItemWithURL(QUrl(address)), nullptr);
    // 3 counts "Mine", the default feed and the handed-over address.
    EXPECT_EQ(app.feedsManager().feeds().size(), 3u);
}

// Activating the program shows the feeds browser only when no tray host displays the tray entry;
// the launcher action shows it in both cases.
TEST(AppStart, ActivateShowsTheFeedsBrowserWhenNoTrayEntryIsOnScreen) {
    for (const bool hasTrayHost : {false, true}) {
        SCOPED_TRACE(hasTrayHost ? "tray host" : "no tray host");
        TestDefaults defaults;
        defaults->setValue(preferencekeys::isFrstLaunch, false);
        defaults->setValue(preferencekeys::hideFBOnStartup, true);
        QTemporaryDir library;
        CountingSessions sessions;
        BrowserRecordingAppDelegate app(*defaults, sessions, library.path());
        app.applicationWillFinishLaunching();
        testsupport::drainEvents();
        ASSERT_TRUE(app.statusItem && app.statusItem->isShown);
        app.statusItem->hasTrayHost = hasTrayHost;

        app.systemEventHandler().activate();
        testsupport::drainEvents();
        EXPECT_EQ(app.browser.shownWith.size(), hasTrayHost ? 0u : 1u);
        // The launcher's action shows it either way.
        app.systemEventHandler().activateAction("show-feeds-browser");
        EXPECT_EQ(app.browser.shownWith.size(), hasTrayHost ? 1u : 2u);
    }
}
