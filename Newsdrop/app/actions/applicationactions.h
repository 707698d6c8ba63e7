#pragma once

#include <QObject>
#include <vector>

#include "browser/addfeed/newfeedwindowcontroller.h"
#include "model/articlestatefilter.h"
#include "model/feed.h"
#include "model/feeditem.h"
#include "ui/menuaction.h"

class ActionWindows;
class ExternalOpener;
class FeedsManager;
class ModifierSource;
class OPMLPanels;

namespace platform {
class UserDefaults;
} // namespace platform

// What the menu items without a target of their own do, and which of them are enabled:
// the tray menu's and the feeds browser's Add menu's responder.
class ApplicationActions : public QObject, public MenuActionResponder {
    Q_OBJECT
  public:
    ApplicationActions(FeedsManager& feedsManager, platform::UserDefaults& defaults, ActionWindows& windows,
                       OPMLPanels& opmlPanels, ExternalOpener& externalOpener, ModifierSource& modifierSource,
                       QObject* parent = nullptr);

    void performMenuAction(MenuAction action, QAction* sender) override;
    [[nodiscard]] bool validateMenuItem(MenuAction action, const QAction& item) override;

    void newSeparator();
    // A feed's articles, or with none those of every top-level entry in turn.
    void markArticles(const FeedPtr& feed, ArticleStateFilter state);
    void openAllUnreadArticles(const FeedPtr& feed);
    void openArticles(const std::vector<FeedItemArticlePtr>& articles);
    void showArticle(const FeedItemArticlePtr& article);
    void openArticle(const FeedItemArticlePtr& article);
    void openFeed(const FeedPtr& feed);
    void showPreferences();
    // The new-feed sheet adding a subscription, or editing `feedItem`.
    void showNewFeedItemWindow(const FeedItemPtr& feedItem = nullptr);
    // The group sheet adding a group, or renaming `feedGroup`.
    void showNewFeedGroupWindow(const FeedGroupPtr& feedGroup = nullptr);
    // Hands an address to the desktop's default program for it.
    void openExternalURL(const QUrl& url);

  private:
    void presentNewFeedWindow(NewFeedWindowController::Kind kind);
    // `value`, inverted while Shift is held.
    [[nodiscard]] bool invertedByShift(bool value) const;

    FeedsManager& m_feedsManager;
    platform::UserDefaults& m_defaults;
    ActionWindows& m_windows;
    OPMLPanels& m_opmlPanels;
    ExternalOpener& m_externalOpener;
    ModifierSource& m_modifierSource;
};
