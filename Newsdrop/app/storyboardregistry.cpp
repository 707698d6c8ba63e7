#include "app/storyboardregistry.h"

#include "app/statusmenu/articlepreviewviewcontroller.h"
#include "browser/article/feedsbrowserarticleviewcontroller.h"
#include "platform/notificationcenter.h"
#include "platform/userdefaults.h"

namespace storyboard {

namespace {
platform::UserDefaults* registryDefaults = nullptr;
}

void setUserDefaults(platform::UserDefaults* defaults) {
    registryDefaults = defaults;
}

SplashWindowController* sharedSplashWindowController() {
    return nullptr;
}

FeedsBrowserWindowController* sharedFeedsBrowserWindowController() {
    return nullptr;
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

FeedsBrowserArticleViewController*
newFeedsBrowserArticleViewController(SavedArticlesManager& savedArticlesManager,
                                     std::function<void(const QUrl&)> openURL) {
    return new FeedsBrowserArticleViewController(
        {registryDefaults ? *registryDefaults : platform::UserDefaults::standard(), savedArticlesManager,
         platform::NotificationCenter::defaultCenter(), std::move(openURL), nullptr, nullptr});
}

} // namespace storyboard
