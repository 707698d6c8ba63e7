#include "app/statusmenu/menuextramanager.h"

#include <QApplication>
#include <QMenu>
#include <QStyle>

#include "app/statusmenu/countedicon.h"
#include "app/statusmenu/feedmenuitems.h"
#include "app/statusmenu/menuopentracker.h"
#include "app/statusmenu/statusitem.h"
#include "app/statusmenu/styledmenu.h"
#include "model/feedsmanager.h"
#include "model/preferencekeys.h"
#include "platform/console.h"
#include "platform/launcherbadge.h"
#include "platform/mainqueue.h"
#include "platform/userdefaults.h"
#include "ui/localizedstrings.h"
#include "ui/menutext.h"
#include "ui/statusicons.h"

namespace {

QIcon smartFolderIcon() {
    return QIcon::fromTheme(QStringLiteral("folder-saved-search"),
                            QApplication::style()->standardIcon(QStyle::SP_DirIcon));
}

} // namespace

MenuExtraManager::MenuExtraManager(Environment environment, QObject* parent)
    : QObject(parent),
      m_environment(std::move(environment)), m_context{m_environment.feedsManager, m_environment.defaults,
                                                       m_environment.responder, m_environment.articlePreview},
      m_menu(std::make_unique<StyledMenu>()),
      m_openTracker(new MenuOpenTracker(m_menu.get(), MenuOpenTracker::defaultWatchdogInterval, this)) {
    autoEnableItems(m_menu.get(), m_environment.responder);
    connect(m_openTracker, &MenuOpenTracker::opened, this, &MenuExtraManager::menuWillOpen);
    connect(m_openTracker, &MenuOpenTracker::closed, this, &MenuExtraManager::menuDidClose);
    m_environment.statusItem->setMenu(m_menu.get());
}

MenuExtraManager::~MenuExtraManager() {
    // Items first: the menu's items refer to the submenus held beside it.
    m_menuItemRepresentations.clear();
    m_menu->clear();
}

bool MenuExtraManager::isMenuOpen() const {
    return m_openTracker->isOpen();
}

void MenuExtraManager::requestMenuUpdate() {
    if (!isMenuOpen()) {
        QPointer<MenuExtraManager> self(this);
        platform::dispatchToMain([self] {
            if (self)
                self->rebuildWhenClosed();
        });
    } else {
        m_isMenuUpdateRequested = true;
    }
    updateDockBadge();
}

void MenuExtraManager::rebuildWhenClosed() {
    // A request made before the menu opened still waits for the close: rebuilding
    // would pull the items out from under the user (and from under a panel that
    // is reading the exported menu).
    if (isMenuOpen()) {
        m_isMenuUpdateRequested = true;
        return;
    }
    buildMenu();
    updateStatusItem();
    m_isMenuUpdateRequested = false;
}

void MenuExtraManager::menuWillOpen() {}

void MenuExtraManager::menuDidClose() {
    if (m_isMenuUpdateRequested)
        requestMenuUpdate();
}

void MenuExtraManager::updateDockBadge() {
    platform::LauncherBadge* badge = m_environment.launcherBadge;
    if (!badge)
        return;
    if (m_environment.defaults.boolForKey(preferencekeys::showBadgeInDock))
        badge->showCount(unreadCount());
    else
        badge->clear();
}

qsizetype MenuExtraManager::unreadCount() const {
    return qsizetype(m_environment.feedsManager.articles(ArticleStateFilter::unread).size());
}

QAction* MenuExtraManager::addItem(QMenu* menu, const QString& title) {
    auto* item = new QAction(title, menu);
    menu->addAction(item);
    return item;
}

void MenuExtraManager::buildMenu() {
    platform::printLine("Building Menu...");
    const platform::UserDefaults& defaults = m_environment.defaults;
    m_menuItemRepresentations.clear();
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
    m_menu->addSeparator();
    makeFeedMenuItems(m_context, feedsManager.feeds(), m_menu.get(), m_menuItemRepresentations);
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
        const MenuCollection collection = (*entry.collection)();
        if (!collection.entities || collection.entities().empty())
            continue;
        if (!m_environment.defaults.boolForKey(entry.preferenceKey))
            continue;
        if (collection.reload)
            collection.reload();
        const std::vector<FeedItemArticlePtr> articles = collection.entities();
        auto representation = std::make_unique<FeedItemArticlesMenuItemRepresentation>(m_context, articles,
                                                                                       /*isCollection=*/true);
        representation->update();
        representation->menuItem()->setText(QStringLiteral("%1 (%2)").arg(QString::fromLatin1(entry.title),
                                                                          QString::number(articles.size())));
        representation->menuItem()->setIcon(smartFolderIcon());
        m_menu->addAction(representation->menuItem());
        m_menuItemRepresentations.push_back(std::move(representation));
    }
}

void MenuExtraManager::updateStatusItem() {
    const qsizetype unread = unreadCount();
    const platform::UserDefaults& defaults = m_environment.defaults;
    const std::optional<QIcon> image =
        bundledImage(statusIconName(unread != 0, defaults.boolForKey(preferencekeys::useLegacyMenuIcon),
                                    defaults.integerForKey(preferencekeys::legacyMenuIconIndex)));
    QIcon icon;
    if (image)
        icon = m_environment.feedsManager.allowUpdates() ? *image : pausedCopy(*image);
    const QString title = unread > 0 && defaults.boolForKey(preferencekeys::showUnreadArticlesInMenu)
                              ? QString::number(unread)
                              : QString();
    StatusItem& statusItem = *m_environment.statusItem;
    statusItem.setIcon(countedIcon(icon, title));
    statusItem.setToolTip(title.isEmpty() ? QStringLiteral("Newsdrop")
                                          : QStringLiteral("Newsdrop: %1 unread").arg(title));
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
