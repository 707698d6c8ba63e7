/*
 * Hands out the program's window and view controllers, each made on first request and reused for
 * the run. Most are function-local statics. The feeds browser alone is held by a QPointer, so it
 * can be released and made again. Controllers that need the library are built from
 * AppDelegate::shared(), and most of their callbacks hold the delegate through a QPointer and do
 * nothing once it is gone. setUserDefaults must run before the article preview is first requested
 * for its defaults to be used; otherwise UserDefaults::standard() is used.
 */
#include "app/storyboardregistry.h"

#include <QPointer>
#include <optional>

#include "app/actions/applicationactions.h"
#include "app/appdelegate.h"
#include "app/opml/opmlpanels.h"
#include "app/preferencesshell.h"
#include "app/statusmenu/articlepreviewviewcontroller.h"
#include "browser/addfeed/newfeedgroupviewcontroller.h"
#include "browser/addfeed/newfeeditemviewcontroller.h"
#include "browser/addfeed/newfeedwindowcontroller.h"
#include "browser/article/feedsbrowserarticleviewcontroller.h"
#include "browser/feeds/feedsbrowserfactory.h"
#include "browser/media/mediaplayerwindowcontroller.h"
#include "browser/media/qtmediaplayerbackend.h"
#include "browser/preferences/preferenceswindowcontroller.h"
#include "browser/splash/splashwindowcontroller.h"
#include "platform/notificationcenter.h"
#include "platform/userdefaults.h"
#include "ui/uisyncdispatcher.h"

namespace storyboard {

namespace {
// Null until setUserDefaults runs; read each time an article controller is made.
platform::UserDefaults* registryDefaults = nullptr;
// Clears itself when the browser is deleted, so the next shared request makes a new one.
QPointer<FeedsBrowserWindowController> feedsBrowser;

// Routes a choice from the browser's add menu to the delegate's actions or OPML panels; with no
// delegate the choice is ignored.
void performAddMenuItem(FeedsBrowserWindowController::AddMenuItem item) {
    AppDelegate* app = AppDelegate::shared();
    if (!app)
        return;
    using Item = FeedsBrowserWindowController::AddMenuItem;
    switch (item) {
    case Item::newFeed:
        app->actions().showNewFeedItemWindow();
        break;
    case Item::newGroup:
        app->actions().showNewFeedGroupWindow();
        break;
    case Item::newSeparator:
        app->actions().newSeparator();
        break;
    case Item::importOPML:
        app->opmlPanels().showImportFromOPML();
        break;
    case Item::exportOPML:
        app->opmlPanels().showExportToOPML();
        break;
    }
}

// The sheets work on the library of the delegate that exists at their first use,
// which is the program's one delegate for the whole run. None before it exists.
std::optional<NewFeedEnvironment> newFeedEnvironment() {
    AppDelegate* delegate = AppDelegate::shared();
    if (!delegate)
        return std::nullopt;
    // The feed callback opens the feeds browser on the new feed only while the delegate still
    // exists.
    return NewFeedEnvironment{delegate->feedsManager(),
                              platform::NotificationCenter::defaultCenter(),
                              [delegate] { delegate->saveLibrary(); },
                              presentSheetAlert,
                              delegate->sessionFactory(),
                              [app = QPointer<AppDelegate>(delegate)](const FeedPtr& feed) {
                                  if (app)
                                      app->windows().showFeedsBrowser(feed);
                              }};
}

// An engine that fails to start ends the process (an abort, an exit) before any
// termination step can run: what quitting writes is written first.
void saveBeforeEngineStarts() {
    // Does nothing without a delegate, and the result of the sync is ignored.
    if (AppDelegate* app = AppDelegate::shared()) {
        app->saveForLogout();
        (void)app->defaults().sync();
    }
}

} // namespace

void setUserDefaults(platform::UserDefaults* defaults) {
    registryDefaults = defaults;
}

SplashWindowController* sharedSplashWindowController() {
    // Never deleted; it is made on the first call whether or not a delegate exists.
    static SplashWindowController* controller = new SplashWindowController;
    return controller;
}

FeedsBrowserWindowController* sharedFeedsBrowserWindowController() {
    AppDelegate* app = AppDelegate::shared();
    // Made only when none exists and a delegate is there; otherwise the current browser is
    // returned, which may be null.
    if (!feedsBrowser && app) {
        const QPointer<AppDelegate> delegate(app);
        // The owning pointer from makeFeedsBrowser is released, and from then on the QPointer
        // tracks the browser until releaseFeedsBrowserWindowController deletes it.
        feedsBrowser = makeFeedsBrowser({app->feedsManager(), app->savedArticlesManager(),
                                         app->collectionEntityManager(), app->defaults(),
                                         platform::NotificationCenter::defaultCenter(), &performAddMenuItem,
                                         [delegate] {
                                             if (delegate)
                                                 delegate->requestMenuUpdate();
                                         },
                                         [delegate](const FeedItemPtr& item) {
                                             if (delegate)
                                                 delegate->actions().showNewFeedItemWindow(item);
                                         },
                                         [delegate](const FeedGroupPtr& group) {
                                             if (delegate)
                                                 delegate->actions().showNewFeedGroupWindow(group);
                                         },
                                         [app]() -> std::unique_ptr<FeedsBrowserArticlePane> {
                                             return std::unique_ptr<FeedsBrowserArticlePane>(
                                                 newFeedsBrowserArticleViewController(*app));
                                         }})
                           .release();
    }
    return feedsBrowser;
}

// Never makes a browser, so a caller can ask for it without opening a window.
FeedsBrowserWindowController* existingFeedsBrowserWindowController() {
    return feedsBrowser;
}

void releaseFeedsBrowserWindowController() {
    // With no browser, this deletes null and does nothing. Otherwise the QPointer resets, and a
    // later shared call builds a new browser.
    delete feedsBrowser.data();
}

PreferencesWindowController* sharedPreferencesWindowController() {
    // Kept for the whole run; it reaches the shell through the application's delegate.
    static PreferencesWindowController* controller = nullptr;
    // Stays null while there is no delegate, and creation is tried again on the next call.
    if (!controller && AppDelegate::shared())
        controller = new PreferencesWindowController(makePreferencesEnvironment(*AppDelegate::shared()));
    return controller;
}

NewFeedWindowController* sharedNewFeedWindowController() {
    // The window fetches its two views through these callbacks, only when it needs them.
    static NewFeedWindowController* controller =
        new NewFeedWindowController({[] { return sharedNewFeedItemViewController(); },
                                     [] { return sharedNewFeedGroupViewController(); }});
    return controller;
}

MediaPlayerWindowController* sharedMediaPlayerWindowController() {
    // The lambda runs once, so the save happens only before the first creation.
    static MediaPlayerWindowController* controller = [] {
        // The media back end can crash the process on a system without its plug-ins.
        saveBeforeEngineStarts();
        return new MediaPlayerWindowController(std::make_unique<QtMediaPlayerBackendFactory>());
    }();
    return controller;
}

NewFeedItemViewController* sharedNewFeedItemViewController() {
    // The lambda runs only on the first call, so a null from that call is returned on every later
    // call too.
    static NewFeedItemViewController* controller = [] {
        const std::optional<NewFeedEnvironment> environment = newFeedEnvironment();
        return environment ? new NewFeedItemViewController(*environment) : nullptr;
    }();
    return controller;
}

NewFeedGroupViewController* sharedNewFeedGroupViewController() {
    // As with the item sheet, the first call's result is kept for the whole run, null included.
    static NewFeedGroupViewController* controller = [] {
        const std::optional<NewFeedEnvironment> environment = newFeedEnvironment();
        return environment ? new NewFeedGroupViewController(*environment) : nullptr;
    }();
    return controller;
}

ArticlePreviewViewController* sharedArticlePreviewViewController() {
    // Kept for the whole run; never destroyed, like the other shared controllers.
    static ArticlePreviewViewController* controller = new ArticlePreviewViewController(
        registryDefaults ? *registryDefaults : platform::UserDefaults::standard());
    return controller;
}

// Wires the delegate's opening of links and playing of enclosures; each callback does nothing once
// the delegate is gone.
FeedsBrowserArticleViewController* newFeedsBrowserArticleViewController(AppDelegate& app) {
    const QPointer<AppDelegate> delegate(&app);
    return newFeedsBrowserArticleViewController(
        app.savedArticlesManager(),
        [delegate](const QUrl& url) {
            if (delegate)
                delegate->actions().openExternalURL(url);
        },
        [delegate](const VellumEnclosurePtr& enclosure, const QString& title) {
            if (delegate)
                delegate->windows().showEnclosure(enclosure, title);
        });
}

FeedsBrowserArticleViewController* newFeedsBrowserArticleViewController(
    SavedArticlesManager& savedArticlesManager, std::function<void(const QUrl&)> openURL,
    std::function<void(const VellumEnclosurePtr&, const QString&)> playEnclosure) {
    // Returns a new controller that the caller owns. The last hook saves first, because a media
    // engine that fails to start can end the process.
    return new FeedsBrowserArticleViewController(
        {registryDefaults ? *registryDefaults : platform::UserDefaults::standard(), savedArticlesManager,
         platform::NotificationCenter::defaultCenter(), std::move(openURL),
         [] { UISyncDispatcher::syncUserInterface(); }, nullptr, std::move(playEnclosure),
         &saveBeforeEngineStarts});
}

} // namespace storyboard
