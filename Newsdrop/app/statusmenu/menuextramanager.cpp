#include "app/statusmenu/menuextramanager.h"

#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <utility>

#include "app/statusmenu/countedicon.h"
#include "app/statusmenu/feedmenuitems.h"
#include "app/statusmenu/lazymenu.h"
#include "app/statusmenu/menuopentracker.h"
#include "app/statusmenu/statusitem.h"
#include "app/statusmenu/styledmenu.h"
#include "model/feedsmanager.h"
#include "model/preferencekeys.h"
#include "platform/logging.h"
#include "platform/launcherbadge.h"
#include "platform/mainqueue.h"
#include "platform/userdefaults.h"
#include "ui/localizedstrings.h"
#include "ui/menutext.h"
#include "ui/statusicons.h"

namespace {

QIcon makeSmartFolderIcon() {
    return QIcon::fromTheme(QStringLiteral("folder-saved-search"),
                            QApplication::style()->standardIcon(QStyle::SP_DirIcon));
}

} // namespace

MenuExtraManager::MenuExtraManager(Environment environment, QObject* parent)
    : QObject(parent),
      m_environment(std::move(environment)), m_context{m_environment.feedsManager, m_environment.defaults,
                                                       m_environment.responder, m_environment.articlePreview,
                                                       &m_index},
      m_menu(std::make_unique<StyledMenu>()),
      m_openTracker(new MenuOpenTracker(m_menu.get(), MenuOpenTracker::defaultWatchdogInterval, this)) {
    autoEnableItems(m_menu.get(), m_environment.responder);
    connect(m_openTracker, &MenuOpenTracker::opened, this, &MenuExtraManager::menuWillOpen);
    connect(m_openTracker, &MenuOpenTracker::closed, this, &MenuExtraManager::menuDidClose);
    m_environment.statusItem->setMenu(m_menu.get());
    m_rebuildTimer.setSingleShot(true);
    connect(&m_rebuildTimer, &QTimer::timeout, this, &MenuExtraManager::rebuildWhenClosed);
    m_itemUpdateTimer.setSingleShot(true);
    connect(&m_itemUpdateTimer, &QTimer::timeout, this, &MenuExtraManager::updateChangedItems);
    m_buildTimer.setSingleShot(true);
    connect(&m_buildTimer, &QTimer::timeout, this, &MenuExtraManager::continueMenuBuild);
}

MenuExtraManager::~MenuExtraManager() {
    m_feedItemsBuild.reset();
    // Items first: the menu's items refer to the submenus held beside it.
    m_menuItemRepresentations.clear();
    m_menu->clear();
}

bool MenuExtraManager::isMenuOpen() const {
    return m_openTracker->isOpen();
}

void MenuExtraManager::requestMenuUpdate() {
    if (!isMenuOpen())
        scheduleRebuild();
    else
        m_isMenuUpdateRequested = true;
    requestDockBadgeUpdate();
}

void MenuExtraManager::requestMenuUpdate(const std::vector<FeedItemPtr>& items) {
    // While a rebuild waits, or the menu is open, the whole menu is made again anyway.
    if (isMenuOpen() || m_rebuildTimer.isActive() || m_isMenuUpdateRequested || !m_collectionsEnd) {
        requestMenuUpdate();
        return;
    }
    for (const FeedItemPtr& item : items) {
        if (std::find(m_changedItems.begin(), m_changedItems.end(), item) == m_changedItems.end())
            m_changedItems.push_back(item);
    }
    // A build under way remakes them when it is done: some of its items are made already.
    if (!m_feedItemsBuild && !m_itemUpdateTimer.isActive())
        m_itemUpdateTimer.start(paceAfterLongWork());
    requestDockBadgeUpdate();
}

void MenuExtraManager::updateChangedItems() {
    std::vector<FeedItemPtr> items = std::exchange(m_changedItems, {});
    if (isMenuOpen() || m_rebuildTimer.isActive() || !m_collectionsEnd) {
        requestMenuUpdate();
        return;
    }
    // A start hands thousands of subscriptions over within a second: a turn remakes a
    // slice of them, and the rest follow as the pace allows.
    if (items.size() > m_environment.feedItemsPerTurn) {
        m_changedItems.assign(items.begin() + qsizetype(m_environment.feedItemsPerTurn), items.end());
        items.resize(m_environment.feedItemsPerTurn);
    }
    QElapsedTimer duration;
    duration.start();
    bool remade = true;
    changeWithOneLayoutUpdate(m_menu.get(), [&] {
        for (const FeedItemPtr& item : items)
            remade = remakeFeedItemMenuItem(m_context, item) && remade;
        // The collections' counts and content follow every change of articles.
        for (size_t i = 0; i < m_collectionItemCount; ++i)
            m_menu->removeAction(m_menuItemRepresentations[i]->menuItem());
        m_menuItemRepresentations.erase(m_menuItemRepresentations.begin(),
                                        m_menuItemRepresentations.begin() + qsizetype(m_collectionItemCount));
        // The collections are made again from the front of the list.
        m_collectionItemCount = 0;
        makeCollectionItems(/*reload=*/false, m_collectionsEnd);
    });
    // A subscription without an item (one the last build did not have) needs a rebuild.
    if (!remade) {
        rebuildWhenClosed();
        return;
    }
    updateStatusItem();
    m_lastRebuildDuration = std::chrono::milliseconds(duration.elapsed());
    m_sinceLastRebuild.start();
    if (!m_changedItems.empty())
        m_itemUpdateTimer.start(paceAfterLongWork());
}

void MenuExtraManager::requestDockBadgeUpdate() {
    // Each update counts every article, and Mark All Read requests once per top-level
    // entry: the first request of a main-queue turn updates at once, the later ones
    // of that turn share one more update at its end.
    if (m_isBadgeTurnOpen) {
        m_isBadgeUpdateWaiting = true;
        return;
    }
    m_isBadgeTurnOpen = true;
    updateDockBadge();
    platform::dispatchToMain([self = QPointer<MenuExtraManager>(this)] {
        if (!self)
            return;
        self->m_isBadgeTurnOpen = false;
        if (std::exchange(self->m_isBadgeUpdateWaiting, false))
            self->updateDockBadge();
    });
}

std::chrono::milliseconds MenuExtraManager::paceAfterLongWork() const {
    using namespace std::chrono;
    // Short work follows at once; a long one leaves the loop as much time again.
    if (m_lastRebuildDuration >= milliseconds(10) && m_sinceLastRebuild.isValid())
        return std::max(milliseconds(0), m_lastRebuildDuration - milliseconds(m_sinceLastRebuild.elapsed()));
    return milliseconds(0);
}

void MenuExtraManager::scheduleRebuild() {
    if (m_rebuildTimer.isActive())
        return; // the waiting rebuild reads the library when it runs
    m_rebuildTimer.start(paceAfterLongWork());
}

void MenuExtraManager::rebuildWhenClosed() {
    // A request made before the menu opened still waits for the close: rebuilding
    // would pull the items out from under the user (and from under a panel that
    // is reading the exported menu).
    if (isMenuOpen()) {
        m_isMenuUpdateRequested = true;
        return;
    }
    QElapsedTimer duration;
    duration.start();
    // The rebuild shows every change the waiting item updates were for, and reads
    // every subscription anyway, so its counts are taken afresh too.
    m_itemUpdateTimer.stop();
    m_changedItems.clear();
    m_environment.feedsManager.recountUnread();
    changeWithOneLayoutUpdate(m_menu.get(), [this] { buildMenu(); });
    updateStatusItem();
    m_isMenuUpdateRequested = false;
    m_lastRebuildDuration = std::chrono::milliseconds(duration.elapsed());
    m_sinceLastRebuild.start();
}

void MenuExtraManager::menuWillOpen() {}

void MenuExtraManager::menuDidClose() {
    if (m_isMenuUpdateRequested)
        requestMenuUpdate();
    else if (m_feedItemsBuild)
        m_buildTimer.start(0);
}

void MenuExtraManager::continueMenuBuild() {
    // A rebuild waiting starts over; an open menu gets the rest after it closes.
    if (!m_feedItemsBuild || m_rebuildTimer.isActive() || isMenuOpen())
        return;
    bool isDone = false;
    // The exported menu hears of the slices once, with the last.
    changeQuietly(m_menu.get(),
                  [&] { isDone = m_feedItemsBuild->makeItems(m_environment.feedItemsPerTurn); });
    if (!isDone) {
        m_buildTimer.start(0);
        return;
    }
    m_feedItemsBuild.reset();
    announceLayout(m_menu.get());
    if (!m_changedItems.empty())
        m_itemUpdateTimer.start(paceAfterLongWork());
}

void MenuExtraManager::updateDockBadge() {
    platform::LauncherBadge* badge = m_environment.launcherBadge;
    if (!badge)
        return;
    const bool show = m_environment.defaults.boolForKey(preferencekeys::showBadgeInDock);
    const qint64 count = show ? qint64(unreadCount()) : -1;
    if (m_shownBadgeCount == count)
        return;
    m_shownBadgeCount = count;
    if (show)
        badge->showCount(count);
    else
        badge->clear();
}

qsizetype MenuExtraManager::unreadCount() const {
    // Kept by the library as it changes: every request asks.
    return qsizetype(m_environment.feedsManager.unreadCount());
}

QAction* MenuExtraManager::addItem(QMenu* menu, const QString& title) {
    auto* item = new QAction(title, menu);
    menu->addAction(item);
    return item;
}

void MenuExtraManager::buildMenu() {
    platform::logging::debugLine(platform::logging::menu(), "Building Menu...");
    const platform::UserDefaults& defaults = m_environment.defaults;
    m_buildTimer.stop();
    m_feedItemsBuild.reset();
    m_menuItemRepresentations.clear();
    m_index.places.clear();
    m_collectionsEnd = nullptr;
    m_collectionItemCount = 0;
    m_menu->clear();
    m_addMenuSubmenu.reset();

    // Always: no Dock offers About, Preferences and Quit here, so without it a
    // user could not quit ("hideInDock" only decides the launcher badge).
    addGeneralMenu();
    m_menu->addSeparator();
    if (defaults.boolForKey(preferencekeys::showFeedsBrowser)) {
        QAction* item = addItem(m_menu.get(), menuText(localizedString(QStringLiteral("browserMenuTitle"))));
        setMenuAction(item, MenuAction::showFeedsBrowser, m_environment.responder);
        m_menu->addSeparator();
    }
    addAddMenu();
    m_menu->addSeparator();

    const FeedsManager& feedsManager = m_environment.feedsManager;
    if (feedsManager.feeds().empty()) {
        addItem(m_menu.get(), menuText(localizedString(QStringLiteral("No feeds..."))))->setEnabled(false);
        return;
    }
    const QString pauseKey = feedsManager.allowUpdates() ? QStringLiteral("pauseFeedUpdatesMenuTitle")
                                                         : QStringLiteral("unpauseFeedUpdatesMenuTitle");
    QAction* pause = addItem(m_menu.get(), menuText(localizedString(pauseKey)));
    connect(pause, &QAction::triggered, this, [this, pause] { togglePauseFeedUpdates(pause); });
    m_menu->addSeparator();

    if (addActionItems())
        m_menu->addSeparator();
    addCollectionItems();
    m_collectionsEnd = m_menu->addSeparator();
    // Thousands of subscriptions make a long turn: the first slice now, the rest later.
    m_feedItemsBuild = std::make_unique<FeedMenuItemsBuild>(m_context, feedsManager.feeds(), m_menu.get(),
                                                            m_menuItemRepresentations);
    if (m_feedItemsBuild->makeItems(m_environment.feedItemsPerTurn))
        m_feedItemsBuild.reset();
    else
        m_buildTimer.start(0);
}

void MenuExtraManager::addGeneralMenu() {
    if (!m_generalMenuSubmenu) {
        m_generalMenuSubmenu = std::make_unique<StyledMenu>();
        QMenu* general = m_generalMenuSubmenu.get();
        autoEnableItems(general, m_environment.responder);
        QAction* about = addItem(general, menuText(localizedString(QStringLiteral("aboutMenuTitle"))));
        connect(about, &QAction::triggered, this, [this, about] { showAbout(about); });
        QAction* preferences =
            addItem(general, menuText(localizedString(QStringLiteral("preferencesMenuTitle"))));
        setMenuAction(preferences, MenuAction::showPreferences, m_environment.responder);
        general->addSeparator();
        QAction* quit = addItem(general, menuText(localizedString(QStringLiteral("quitMenuTitle"))));
        connect(quit, &QAction::triggered, this, [this, quit] { handleQuit(quit); });
    }
    QAction* item = addItem(m_menu.get(), menuText(localizedString(QStringLiteral("General"))));
    item->setMenu(m_generalMenuSubmenu.get());
}

void MenuExtraManager::addAddMenu() {
    m_addMenuSubmenu = std::make_unique<StyledMenu>();
    QMenu* add = m_addMenuSubmenu.get();
    autoEnableItems(add, m_environment.responder);
    setMenuAction(addItem(add, QStringLiteral("Feed")), MenuAction::newFeed, m_environment.responder);
    setMenuAction(addItem(add, QStringLiteral("Group")), MenuAction::newGroup, m_environment.responder);
    addItem(m_menu.get(), QStringLiteral("Add"))->setMenu(add);
}

bool MenuExtraManager::addActionItems() {
    const platform::UserDefaults& defaults = m_environment.defaults;
    bool added = false;
    if (defaults.boolForKey(preferencekeys::showUpdateAll)) {
        QAction* updateAll =
            addItem(m_menu.get(), menuText(localizedString(QStringLiteral("updateAllMenuTitle"))));
        connect(updateAll, &QAction::triggered, this, [this, updateAll] { handleUpdateAll(updateAll); });
        m_menu->addSeparator();
        added = true;
    }
    const struct {
        const QString& preferenceKey;
        const char* titleKey;
        MenuAction action;
        MenuType::Kind type;
    } cached[] = {
        {preferencekeys::showMarkAllRead, "markAllReadMenuTitle", MenuAction::markArticlesAsRead,
         MenuType::Kind::markAllRead},
        {preferencekeys::showMarkAllUnread, "markAllUnreadMenuTitle", MenuAction::markArticlesAsUnread,
         MenuType::Kind::markAllUnread},
        {preferencekeys::showOpenAllUnread, "openAllUnreadMenuTitle", MenuAction::openAllUnreadArticles,
         MenuType::Kind::openAllUnread},
    };
    for (const auto& entry : cached) {
        if (!defaults.boolForKey(entry.preferenceKey))
            continue;
        QAction* item = addItem(m_menu.get(), menuText(localizedString(QString::fromLatin1(entry.titleKey))));
        setMenuAction(item, entry.action, m_environment.responder);
        m_cachedMenuItems.insert(entry.type, item);
        added = true;
    }
    return added;
}

void MenuExtraManager::addCollectionItems() {
    makeCollectionItems(/*reload=*/true, nullptr);
}

// Appends the collection items (or inserts them before `before`), each a
// representation placed after those already made for collections.
void MenuExtraManager::makeCollectionItems(bool reload, QAction* before) {
    const struct {
        const std::function<MenuCollection()>* collection;
        const QString& preferenceKey;
        const char* title;
    } collections[] = {
        {&m_environment.todayCollection, preferencekeys::showTodayCollectionInMenu, "Today"},
        {&m_environment.unreadCollection, preferencekeys::showUnreadCollectionInMenu, "Unread Articles"},
        {&m_environment.savedCollection, preferencekeys::showSavedArticlesCollectionInMenu, "Saved Articles"},
    };
    for (const auto& entry : collections) {
        if (!*entry.collection)
            continue;
        if (!m_environment.defaults.boolForKey(entry.preferenceKey))
            continue;
        const MenuCollection collection = (*entry.collection)();
        if (!collection.entities)
            continue;
        std::unique_ptr<FeedItemArticlesMenuItemRepresentation> representation;
        QString title;
        if (reload) {
            std::vector<FeedItemArticlePtr> articles = collection.entities();
            if (articles.empty())
                continue;
            if (collection.reload) {
                collection.reload();
                articles = collection.entities();
            }
            title = QStringLiteral("%1 (%2)").arg(QString::fromLatin1(entry.title),
                                                  QString::number(articles.size()));
            representation =
                std::make_unique<FeedItemArticlesMenuItemRepresentation>(m_context, std::move(articles),
                                                                         /*isCollection=*/true);
            // Made when first opened; the update clears the title it is given here.
            fillWhenShown(representation->submenu(), [item = representation.get(), title] {
                item->update();
                item->menuItem()->setText(title);
            });
        } else {
            // Between rebuilds the sync path keeps the collections current, and the
            // articles are taken only when the submenu opens: a copy of a collection
            // of every unread article at each refresh would cost the library's size.
            const size_t count = collection.count ? collection.count() : collection.entities().size();
            if (count == 0)
                continue;
            title = QStringLiteral("%1 (%2)").arg(QString::fromLatin1(entry.title), QString::number(count));
            representation = std::make_unique<FeedItemArticlesMenuItemRepresentation>(
                m_context, std::vector<FeedItemArticlePtr>{},
                /*isCollection=*/true);
            fillWhenShown(representation->submenu(), [item = representation.get(), collection, title] {
                item->setArticles(collection.entities());
                item->update();
                item->menuItem()->setText(title);
            });
        }
        representation->menuItem()->setText(title);
        // Made once: the style reads its image files for every icon it is asked for.
        if (m_smartFolderIcon.isNull())
            m_smartFolderIcon = makeSmartFolderIcon();
        representation->menuItem()->setIcon(m_smartFolderIcon);
        m_menu->insertAction(before, representation->menuItem());
        m_menuItemRepresentations.insert(m_menuItemRepresentations.begin() + qsizetype(m_collectionItemCount),
                                         std::move(representation));
        ++m_collectionItemCount;
    }
}

void MenuExtraManager::updateStatusItem() {
    const qsizetype unread = unreadCount();
    const platform::UserDefaults& defaults = m_environment.defaults;
    const QString title = unread > 0 && defaults.boolForKey(preferencekeys::showUnreadArticlesInMenu)
                              ? QString::number(unread)
                              : QString();
    const QString glyphName =
        statusIconName(unread != 0, defaults.boolForKey(preferencekeys::useLegacyMenuIcon),
                       defaults.integerForKey(preferencekeys::legacyMenuIconIndex));
    // A panel draws its text in the palette's window text colour, so the glyph does too.
    const StatusLook look{glyphName, !title.isEmpty(), QApplication::palette().color(QPalette::WindowText),
                          title.isEmpty() ? QString() : compactCount(unread),
                          !m_environment.feedsManager.allowUpdates()};
    StatusItem& statusItem = *m_environment.statusItem;
    // Most refreshes leave the entry as it was: it is drawn (and sent to the panel)
    // only when it looks different.
    if (look != m_shownStatusLook) {
        const std::optional<QIcon> image = statusGlyph(look.glyphName, look.hasTitle);
        QIcon icon;
        if (image)
            icon = statusItemIcon(*image, {look.textColor, look.countText, look.isPaused});
        statusItem.setIcon(icon);
        m_shownStatusLook = look;
    }
    const QString toolTip =
        title.isEmpty() ? QStringLiteral("Newsdrop") : QStringLiteral("Newsdrop: %1 unread").arg(title);
    if (toolTip != m_shownToolTip) {
        statusItem.setToolTip(toolTip);
        m_shownToolTip = toolTip;
    }
    // Shown once it has an icon: a tray entry without one is an empty slot.
    if (!m_isStatusItemShown) {
        statusItem.show();
        m_isStatusItemShown = true;
    }

    if (QAction* markAllRead = m_cachedMenuItems.value(MenuType::Kind::markAllRead))
        markAllRead->setEnabled(unread > 0);
    if (QAction* markAllUnread = m_cachedMenuItems.value(MenuType::Kind::markAllUnread))
        markAllUnread->setEnabled(unread == 0);
}

void MenuExtraManager::showAbout(QAction* sender) {
    (void)sender;
    if (m_environment.showAboutPanel)
        m_environment.showAboutPanel();
}

void MenuExtraManager::handleQuit(QAction* sender) {
    (void)sender;
    if (m_environment.saveLibrary)
        m_environment.saveLibrary();
    if (m_environment.terminate)
        m_environment.terminate();
}

void MenuExtraManager::togglePauseFeedUpdates(QAction* sender) {
    FeedsManager& feedsManager = m_environment.feedsManager;
    const bool wasAllowed = feedsManager.allowUpdates();
    if (sender)
        sender->setText(menuText(localizedString(wasAllowed ? QStringLiteral("unpauseFeedUpdatesMenuTitle")
                                                            : QStringLiteral("pauseFeedUpdatesMenuTitle"))));
    feedsManager.setAllowUpdates(!wasAllowed);
    feedsManager.scheduleUpdates(feedsManager.feeds());
    updateStatusItem();
}

void MenuExtraManager::handleUpdateAll(QAction* sender) {
    (void)sender;
    FeedsManager& feedsManager = m_environment.feedsManager;
    feedsManager.setAllowUpdates(true);
    feedsManager.scheduleUpdates(feedsManager.feeds());
    if (m_environment.saveLibrary)
        m_environment.saveLibrary();
}
