#include "app/storyboardregistry.h"

#include "app/appdelegate.h"
#include "app/preferencesshell.h"
#include "app/statusmenu/articlepreviewviewcontroller.h"
#include "browser/preferences/preferenceswindowcontroller.h"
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
    // Kept for the whole run; it reaches the shell through the application's delegate.
    static PreferencesWindowController* controller = nullptr;
    if (!controller && AppDelegate::shared())
        controller = new PreferencesWindowController(makePreferencesEnvironment(*AppDelegate::shared()));
    return controller;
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
