#pragma once

#include <QUrl>
#include <functional>

#include "VellumParser/vellumenclosure.h"

class AppDelegate;
class ArticlePreviewViewController;
class FeedsBrowserArticleViewController;
class FeedsBrowserWindowController;
class SavedArticlesManager;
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
// The browser window when it has been made, without making it.
[[nodiscard]] FeedsBrowserWindowController* existingFeedsBrowserWindowController();
void releaseFeedsBrowserWindowController();
[[nodiscard]] PreferencesWindowController* sharedPreferencesWindowController();
[[nodiscard]] NewFeedWindowController* sharedNewFeedWindowController();
[[nodiscard]] MediaPlayerWindowController* sharedMediaPlayerWindowController();
[[nodiscard]] NewFeedItemViewController* sharedNewFeedItemViewController();
[[nodiscard]] NewFeedGroupViewController* sharedNewFeedGroupViewController();
[[nodiscard]] ArticlePreviewViewController* sharedArticlePreviewViewController();

// A new article pane on every call, without a parent: the window made around it owns it.
// It opens addresses and plays enclosures through `app` while that exists.
[[nodiscard]] FeedsBrowserArticleViewController* newFeedsBrowserArticleViewController(AppDelegate& app);
// The same, opening addresses with `openURL` and playing enclosures with `playEnclosure`.
[[nodiscard]] FeedsBrowserArticleViewController* newFeedsBrowserArticleViewController(
    SavedArticlesManager& savedArticlesManager, std::function<void(const QUrl&)> openURL,
    std::function<void(const VellumEnclosurePtr&, const QString&)> playEnclosure);

} // namespace storyboard
