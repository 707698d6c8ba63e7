#pragma once

#include <functional>
#include <memory>

#include "browser/feeds/feedsbrowserwindowcontroller.h"
#include "model/feedgroup.h"

class CollectionEntityManager;
class SavedArticlesManager;

// What the feeds browser and its panes read, handed in by whoever makes the window:
// the application's registry, or a tool around a library folder.
struct FeedsBrowserServices {
    FeedsManager& feedsManager;
    SavedArticlesManager& savedArticlesManager;
    const CollectionEntityManager& collectionEntityManager;
    platform::UserDefaults& defaults;
    platform::NotificationCenter& notificationCenter;
    std::function<void(FeedsBrowserWindowController::AddMenuItem)> performAddMenuItem;
    // Asks the status menu to rebuild after a move in the sidebar.
    std::function<void()> requestMenuUpdate;
    // The edit sheets the sidebar opens on a double click.
    std::function<void(const FeedItemPtr&)> showNewFeedItemWindow;
    std::function<void(const FeedGroupPtr&)> showNewFeedGroupWindow;
    // The article pane; null gives an empty one (tools and tests without a web engine).
    std::function<std::unique_ptr<FeedsBrowserArticlePane>()> makeArticlePane = {};
};

// The browser window with its real panes.
[[nodiscard]] std::unique_ptr<FeedsBrowserWindowController>
makeFeedsBrowser(const FeedsBrowserServices& services);
