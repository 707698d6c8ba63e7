#pragma once

#include <functional>
#include <memory>

#include "browser/feeds/feedsbrowserwindowcontroller.h"

class SavedArticlesManager;

// What the feeds browser and its panes read, handed in by whoever makes the window:
// the application's registry, or a tool around a library folder.
struct FeedsBrowserServices {
    FeedsManager& feedsManager;
    SavedArticlesManager& savedArticlesManager;
    platform::UserDefaults& defaults;
    platform::NotificationCenter& notificationCenter;
    std::function<void(FeedsBrowserWindowController::AddMenuItem)> performAddMenuItem;
};

// The browser window with its real panes.
[[nodiscard]] std::unique_ptr<FeedsBrowserWindowController>
makeFeedsBrowser(const FeedsBrowserServices& services);
