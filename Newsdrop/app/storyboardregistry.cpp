#include "app/storyboardregistry.h"

#include <QPointer>
#include <optional>

#include "app/appdelegate.h"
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
platform::UserDefaults* registryDefaults = nullptr;
QPointer<FeedsBrowserWindowController> feedsBrowser;

void performAddMenuItem(FeedsBrowserWindowController::AddMenuItem item) {
    AppDelegate* app = AppDelegate::shared();
    if (!app)
        return;
    using Item = FeedsBrowserWindowController::AddMenuItem;
    switch (item) {
    case Item::newFeed:
        app->showNewFeedItemWindow();
        break;
    case Item::newGroup:
        app->showNewFeedGroupWindow();
        break;
    case Item::newSeparator:
        app->newSeparator();
        break;
    case Item::importOPML:
        app->showImportFromOPML();
        break;
    case Item::exportOPML:
        app->showExportToOPML();
        break;
    }
}

// The sheets work on the library of the delegate that exists at their first use,
// which is the program's one delegate for the whole run. None before it exists.
std::optional<NewFeedEnvironment> newFeedEnvironment() {
    AppDelegate* delegate = AppDelegate::shared();
    if (!delegate)
        return std::nullopt;
    return NewFeedEnvironment{delegate->feedsManager(), platform::NotificationCenter::defaultCenter(),
                              [delegate] { delegate->saveLibrary(); }, presentSheetAlert,
                              delegate->sessionFactory()};
}
} // namespace

void setUserDefaults(platform::UserDefaults* defaults) {
    registryDefaults = defaults;
}

SplashWindowController* sharedSplashWindowController() {
    static SplashWindowController* controller = new SplashWindowController;
    return controller;
}

FeedsBrowserWindowController* sharedFeedsBrowserWindowController() {
    AppDelegate* app = AppDelegate::shared();
    if (!feedsBrowser && app) {
        const QPointer<AppDelegate> delegate(app);
        feedsBrowser =
            makeFeedsBrowser(
                {app->feedsManager(), app->savedArticlesManager(), app->collectionEntityManager(),
                 app->defaults(), platform::NotificationCenter::defaultCenter(), &performAddMenuItem,
                 [delegate] {
                     if (delegate)
                         delegate->requestMenuUpdate();
                 },
                 [delegate](const FeedItemPtr& item) {
                     if (delegate)
                         delegate->showNewFeedItemWindow(item);
                 },
                 [delegate](const FeedGroupPtr& group) {
                     if (delegate)
                         delegate->showNewFeedGroupWindow(group);
                 },
                 [app, delegate]() -> std::unique_ptr<FeedsBrowserArticlePane> {
                     return std::unique_ptr<FeedsBrowserArticlePane>(newFeedsBrowserArticleViewController(
                         app->savedArticlesManager(), [delegate](const QUrl& url) {
                             if (delegate)
                                 delegate->openExternalURL(url);
                         }));
                 }})
                .release();
    }
    return feedsBrowser;
}

FeedsBrowserWindowController* existingFeedsBrowserWindowController() {
    return feedsBrowser;
}

void releaseFeedsBrowserWindowController() {
    delete feedsBrowser.data();
}

PreferencesWindowController* sharedPreferencesWindowController() {
    // Kept for the whole run; it reaches the shell through the application's delegate.
    static PreferencesWindowController* controller = nullptr;
    if (!controller && AppDelegate::shared())
        controller = new PreferencesWindowController(makePreferencesEnvironment(*AppDelegate::shared()));
    return controller;
}

NewFeedWindowController* sharedNewFeedWindowController() {
    static NewFeedWindowController* controller =
        new NewFeedWindowController({[] { return sharedNewFeedItemViewController(); },
                                     [] { return sharedNewFeedGroupViewController(); }});
    return controller;
}

MediaPlayerWindowController* sharedMediaPlayerWindowController() {
    static MediaPlayerWindowController* controller =
        new MediaPlayerWindowController(std::make_unique<QtMediaPlayerBackendFactory>());
    return controller;
}

NewFeedItemViewController* sharedNewFeedItemViewController() {
    static NewFeedItemViewController* controller = [] {
        const std::optional<NewFeedEnvironment> environment = newFeedEnvironment();
        return environment ? new NewFeedItemViewController(*environment) : nullptr;
    }();
    return controller;
}

NewFeedGroupViewController* sharedNewFeedGroupViewController() {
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

FeedsBrowserArticleViewController*
newFeedsBrowserArticleViewController(SavedArticlesManager& savedArticlesManager,
                                     std::function<void(const QUrl&)> openURL) {
    return new FeedsBrowserArticleViewController(
        {registryDefaults ? *registryDefaults : platform::UserDefaults::standard(), savedArticlesManager,
         platform::NotificationCenter::defaultCenter(), std::move(openURL),
         [] { UISyncDispatcher::syncUserInterface(); }, nullptr});
}

} // namespace storyboard
