#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

#include "app/statusmenu/feedmenuitems.h"
#include "app/statusmenu/menubuildcontext.h"
#include "app/statusmenu/menuitemrepresentation.h"
#include "app/statusmenu/menutype.h"
#include "model/feeditemarticle.h"

class MenuOpenTracker;
class QAction;
class QMenu;
class StatusItem;

namespace platform {
class LauncherBadge;
}

// One of the built-in collections as the status menu sees it.
struct MenuCollection {
    std::function<std::vector<FeedItemArticlePtr>()> entities{}; // as the last reload left them
    std::function<void()> reload{};
    // How many entities there are, without a copy of them; none: entities().size().
    std::function<size_t()> count{};
};

// Owns the tray entry and the menu that drops down from it, and is the only place
// that builds that menu. The menu is never edited in place: a request throws it
// away and builds it again from the library, the collections and the
// preferences, on a later turn of the event loop and never while it is open; the
// items of a large library a slice per turn, so no turn grows with the library.
// Requests made while a rebuild is already waiting join it: that rebuild reads
// the library when it runs, so it shows what each of them would have shown. A
// request that names the subscriptions it is about (a refresh, a mark) remakes only
// their items, their groups' titles and the collection items, so a library of
// thousands costs per refresh what one subscription costs.
class MenuExtraManager : public QObject {
    Q_OBJECT
  public:
    // A few milliseconds of the main thread.
    static constexpr size_t defaultFeedItemsPerTurn = 128;
    struct Environment {
        FeedsManager& feedsManager;
        platform::UserDefaults& defaults;
        std::unique_ptr<StatusItem> statusItem;
        // None when the program has no launcher icon ("hideInDock").
        platform::LauncherBadge* launcherBadge = nullptr;
        MenuActionResponder* responder = nullptr;
        std::function<ArticlePreviewViewController*()> articlePreview{};
        // Today, Unread Articles and Saved Articles; any may be left empty.
        std::function<MenuCollection()> todayCollection{};
        std::function<MenuCollection()> unreadCollection{};
        std::function<MenuCollection()> savedCollection{};
        std::function<void()> saveLibrary{};
        std::function<void()> terminate{};
        std::function<void()> showAboutPanel{};
        // How many subscription and group items a turn of the event loop makes.
        size_t feedItemsPerTurn = defaultFeedItemsPerTurn;
    };

    explicit MenuExtraManager(Environment environment, QObject* parent = nullptr);
    ~MenuExtraManager() override;

    [[nodiscard]] QMenu* menu() const { return m_menu.get(); }
    [[nodiscard]] StatusItem& statusItem() const { return *m_environment.statusItem; }
    [[nodiscard]] bool isMenuOpen() const;
    [[nodiscard]] bool isMenuUpdateRequested() const { return m_isMenuUpdateRequested; }
    // A rebuild is waiting to run (on the main queue, or for the menu to close) or
    // under way.
    [[nodiscard]] bool isMenuUpdatePending() const {
        return m_rebuildTimer.isActive() || m_itemUpdateTimer.isActive() || m_isMenuUpdateRequested ||
               m_feedItemsBuild;
    }
    [[nodiscard]] QAction* cachedMenuItem(const MenuType& type) const {
        return m_cachedMenuItems.value(type);
    }
    [[nodiscard]] const std::vector<MenuItemRepresentationPtr>& menuItemRepresentations() const {
        return m_menuItemRepresentations;
    }

    // Rebuilds the menu and the tray entry on a later turn of the event loop, or
    // after the menu closes when it is open; updates the launcher badge at once.
    // After a long rebuild the next one waits as long as that one took, so the
    // event loop (input, fetches, Quit and signals) gets at least half the time.
    virtual void requestMenuUpdate();
    // The same for a change of only `items` (their articles, read states or icon).
    void requestMenuUpdate(const std::vector<FeedItemPtr>& items);
    virtual void updateDockBadge();
    // Empties the menu and makes it again: the items before the subscriptions at once,
    // the subscriptions' and groups' items a number per turn of the event loop, never
    // while the menu is open.
    virtual void buildMenu();
    virtual void updateStatusItem();
    virtual void addGeneralMenu();
    virtual void addAddMenu();
    virtual bool addActionItems();
    virtual void addCollectionItems();

    virtual void showAbout(QAction* sender);
    virtual void handleQuit(QAction* sender);
    virtual void togglePauseFeedUpdates(QAction* sender);
    virtual void handleUpdateAll(QAction* sender);

    // The menu's own open and close, also reachable for hosts that report them late.
    void menuWillOpen();
    void menuDidClose();

  private:
    [[nodiscard]] qsizetype unreadCount() const;
    QAction* addItem(QMenu* menu, const QString& title);
    void rebuildWhenClosed();
    void scheduleRebuild();
    void updateChangedItems();
    void continueMenuBuild();
    void makeCollectionItems(bool reload, QAction* before);
    [[nodiscard]] std::chrono::milliseconds paceAfterLongWork() const;
    void requestDockBadgeUpdate();

    Environment m_environment;
    MenuBuildContext m_context;
    std::unique_ptr<QMenu> m_menu;
    MenuOpenTracker* m_openTracker;
    bool m_isMenuUpdateRequested = false;
    bool m_isStatusItemShown = false;
    QTimer m_rebuildTimer;
    QTimer m_itemUpdateTimer;
    // The subscriptions' items a build still has to make, a slice per turn.
    std::unique_ptr<FeedMenuItemsBuild> m_feedItemsBuild;
    QTimer m_buildTimer;
    std::vector<FeedItemPtr> m_changedItems;
    FeedMenuItemIndex m_index;
    // The separator after the collection items, and how many representations at the
    // front of m_menuItemRepresentations are theirs.
    QPointer<QAction> m_collectionsEnd;
    size_t m_collectionItemCount = 0;
    std::chrono::milliseconds m_lastRebuildDuration{0};
    QElapsedTimer m_sinceLastRebuild;
    // What the launcher was last sent (-1: cleared; none: nothing yet), so an unchanged
    // badge is not sent again.
    std::optional<qint64> m_shownBadgeCount;
    bool m_isBadgeTurnOpen = false;
    bool m_isBadgeUpdateWaiting = false;
    // What the tray entry was last given, so an unchanged look is not drawn again.
    struct StatusLook {
        QString glyphName;
        bool hasTitle = false;
        QColor textColor;
        QString countText;
        bool isPaused = false;
        bool operator==(const StatusLook&) const = default;
    };
    std::optional<StatusLook> m_shownStatusLook;
    std::optional<QString> m_shownToolTip;
    QIcon m_smartFolderIcon;
    std::unique_ptr<QMenu> m_generalMenuSubmenu;
    std::unique_ptr<QMenu> m_addMenuSubmenu;
    QHash<MenuType, QPointer<QAction>> m_cachedMenuItems;
    std::vector<MenuItemRepresentationPtr> m_menuItemRepresentations;
};
