#pragma once

#include <functional>

#include "ui/menuaction.h"

class ArticlePreviewViewController;
class FeedsManager;
struct FeedMenuItemIndex;

namespace platform {
class UserDefaults;
}

// What the status menu's items are built from and talk to, handed down the
// representations of one build.
struct MenuBuildContext {
    const FeedsManager& feedsManager;
    const platform::UserDefaults& defaults;
    // Receives the items' actions and validates them; null in builds nobody uses.
    MenuActionResponder* responder = nullptr;
    // The shared article preview, made on first use; may give none.
    std::function<ArticlePreviewViewController*()> articlePreview;
    // Where a build records its subscriptions' and groups' items; none: nowhere.
    FeedMenuItemIndex* index = nullptr;
};
