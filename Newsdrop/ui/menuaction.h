#pragma once

class QAction;
class QMenu;

// The application-wide actions that menu items send without a target of their
// own; the application's delegate answers them and decides which items are
// enabled.
enum class MenuAction {
    showFeedsBrowser,
    showPreferences,
    newFeed,
    newGroup,
    importOPML,
    exportOPML,
    markArticlesAsRead,
    markArticlesAsUnread,
    openAllUnreadArticles,
    openFeed,
    showArticle,
};

class MenuActionResponder {
  public:
    virtual ~MenuActionResponder() = default;
    // `sender` is the chosen item; its represented object carries the data.
    virtual void performMenuAction(MenuAction action, QAction* sender) = 0;
    [[nodiscard]] virtual bool validateMenuItem(MenuAction action, const QAction& item) = 0;
};

// Makes `item` send `action` to `responder` when chosen (a null responder: nothing).
void setMenuAction(QAction* item, MenuAction action, MenuActionResponder* responder);
// The action set by setMenuAction, if any.
[[nodiscard]] bool menuActionOf(const QAction& item, MenuAction& action);
// Before `menu` opens, enables each of its items that has a MenuAction by what
// `responder` answers; items without one keep their state.
void autoEnableItems(QMenu* menu, MenuActionResponder* responder);
// The same, now: for items a menu gets while it is about to open (a lazy fill).
void validateMenuItems(QMenu* menu, MenuActionResponder* responder);
