#pragma once

class ArticlePreviewViewController;
class FeedsBrowserWindowController;
class MediaPlayerWindowController;
class NewFeedGroupViewController;
class NewFeedItemViewController;
class NewFeedWindowController;
class PreferencesWindowController;
class SplashWindowController;

namespace platform {
class UserDefaults;
}

// The program's shared windows and controllers, each made on first use and kept
// until the process ends. A controller whose window is not part of this build is
// missing for the whole run, and the operations that need it do nothing.
namespace storyboard {

// The preferences the shared controllers read; set once before the first use.
void setUserDefaults(platform::UserDefaults* defaults);

[[nodiscard]] SplashWindowController* sharedSplashWindowController();
[[nodiscard]] FeedsBrowserWindowController* sharedFeedsBrowserWindowController();
// The browser reads the application's library: it goes before the application does.
void releaseFeedsBrowserWindowController();
[[nodiscard]] PreferencesWindowController* sharedPreferencesWindowController();
[[nodiscard]] NewFeedWindowController* sharedNewFeedWindowController();
[[nodiscard]] MediaPlayerWindowController* sharedMediaPlayerWindowController();
[[nodiscard]] NewFeedItemViewController* sharedNewFeedItemViewController();
[[nodiscard]] NewFeedGroupViewController* sharedNewFeedGroupViewController();
[[nodiscard]] ArticlePreviewViewController* sharedArticlePreviewViewController();

} // namespace storyboard
