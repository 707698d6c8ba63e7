#include "app/storyboardregistry.h"

#include <QPointer>

#include "app/appdelegate.h"
#include "app/statusmenu/articlepreviewviewcontroller.h"
#include "browser/feeds/feedsbrowserfactory.h"
#include "platform/notificationcenter.h"
#include "platform/userdefaults.h"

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
    case Item::exportOPML:
        // The import and export panels come with their own windows.
        break;
    }
}
} // namespace

void setUserDefaults(platform::UserDefaults* defaults) {
    registryDefaults = defaults;
}

SplashWindowController* sharedSplashWindowController() {
    return nullptr;
}

FeedsBrowserWindowController* sharedFeedsBrowserWindowController() {
    AppDelegate* app = AppDelegate::shared();
    if (!feedsBrowser && app) {
        const QPointer<AppDelegate> delegate(app);
        // The edit sheets take the feed to edit once they are built; until then a
        // double click opens nothing, as the sheets' hooks do.
        feedsBrowser = makeFeedsBrowser({app->feedsManager(),
                                         app->savedArticlesManager(),
                                         app->collectionEntityManager(),
                                         app->defaults(),
                                         platform::NotificationCenter::defaultCenter(),
                                         &performAddMenuItem,
                                         [delegate] {
                                             if (delegate)
                                                 delegate->requestMenuUpdate();
                                         },
                                         {},
                                         {}})
                           .release();
    }
    return feedsBrowser;
}

void releaseFeedsBrowserWindowController() {
    delete feedsBrowser.data();
}

PreferencesWindowController* sharedPreferencesWindowController() {
    return nullptr;
}

NewFeedWindowController* sharedNewFeedWindowController() {
    return nullptr;
}

MediaPlayerWindowController* sharedMediaPlayerWindowController() {
    return nullptr;
}

NewFeedItemViewController* sharedNewFeedItemViewController() {
    return nullptr;
}

NewFeedGroupViewController* sharedNewFeedGroupViewController() {
    return nullptr;
}

ArticlePreviewViewController* sharedArticlePreviewViewController() {
    // Kept for the whole run; never destroyed, like the other shared controllers.
    static ArticlePreviewViewController* controller = new ArticlePreviewViewController(
        registryDefaults ? *registryDefaults : platform::UserDefaults::standard());
    return controller;
}

} // namespace storyboard
