#include "app/storyboardregistry.h"

#include "app/statusmenu/articlepreviewviewcontroller.h"
#include "browser/media/mediaplayerwindowcontroller.h"
#include "browser/media/qtmediaplayerbackend.h"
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
    static MediaPlayerWindowController* controller =
        new MediaPlayerWindowController(std::make_unique<QtMediaPlayerBackendFactory>());
    return controller;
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
