/*
 * Builds the delegate from Options, filling each empty option with the real service, and makes
 * most services lazily in their accessors. Each accessor builds its dependencies through their own
 * accessors, so asking for the collections first makes the feeds and saved-articles managers. A
 * file-scope pointer records the delegate for shared(). Destruction releases the browser window
 * and then resets the menu and the collections explicitly, before the remaining members go. It
 * also detaches the UI dispatcher from a feeds manager that was made.
 */
#include "app/appdelegate.h"

#include <QApplication>

#include "app/actions/applicationactions.h"
#include "app/actions/storyboardwindows.h"
#include "app/opml/opmlpanels.h"
#include "app/menushell.h"
#include "app/statusmenu/menuextramanager.h"
#include "app/statusmenu/traystatusitem.h"
#include "app/storyboardregistry.h"
#include "app/updatesinturns.h"
#include "buildconfig.h"
#include "model/collectionentitymanager.h"
#include "model/feedsmanager.h"
#include "model/libraryhelper.h"
#include "model/preferences.h"
#include "model/savedarticlesmanager.h"
#include "platform/userdefaults.h"

namespace {
// Each constructor sets this, and only the delegate it points to clears it.
AppDelegate* sharedDelegate = nullptr;
} // namespace

AppDelegate::AppDelegate() : AppDelegate(Options{}) {}

// Members initialise in declaration order, so m_defaults is set before the notifier and first-run
// use it. An empty default feed URL falls back to the build's.
AppDelegate::AppDelegate(Options options, QObject* parent)
    : QObject(parent), m_defaults(options.defaults ? options.defaults : &platform::UserDefaults::standard()),
      m_sessionFactory(std::move(options.sessionFactory)), m_libraryFolder(std::move(options.libraryFolder)),
      m_feedEventNotifier(options.feedEventNotifier ? std::move(options.feedEventNotifier)
                                                    : std::make_unique<FeedEventNotifier>(*m_defaults)),
      m_externalOpener(options.externalOpener ? std::move(options.externalOpener)
                                              : std::make_unique<DesktopExternalOpener>()),
      m_modifierSource(options.modifierSource ? std::move(options.modifierSource)
                                              : std::make_unique<KeyboardModifierSource>()),
      m_windows(std::move(options.windows)), m_systemEvents(std::move(options.systemEvents)),
      m_firstRun(*m_defaults,
                 options.defaultFeedURL.isEmpty() ? QString::fromUtf8(buildconfig::defaultFeedUrl)
                                                  : options.defaultFeedURL,
                 m_sessionFactory),
      m_startSequence(*this, *m_defaults),
      m_dispatcherShell([this]() -> CollectionEntityManager& { return collectionEntityManager(); },
                        [this]() -> MenuExtraManager& { return menuExtraManager(); }, *m_feedEventNotifier) {
    // The newest delegate becomes the shared one, and the storyboard's controllers use the same
    // defaults.
    sharedDelegate = this;
    storyboard::setUserDefaults(m_defaults);
}

AppDelegate::~AppDelegate() {
    storyboard::releaseFeedsBrowserWindowController();
    // The menu and the collections refer to the managers; they go first.
    m_menuExtraManager.reset();
    // Resetting these before the managers means the menu and collections never outlive what they
    // refer to.
    m_collectionEntityManager.reset();
    // The pointer is cleared only if it still names this delegate, so an older delegate's
    // destructor leaves a newer one in place.
    if (sharedDelegate == this)
        sharedDelegate = nullptr;
    // Checking the pointer rather than calling feedsManager() keeps destruction from building a
    // manager just to detach from it.
    if (m_feedsManager)
        m_feedsManager->removeObserver(*UISyncDispatcher::shared());
}

AppDelegate* AppDelegate::shared() {
    return sharedDelegate;
}

FeedsManager& AppDelegate::feedsManager() {
    if (!m_feedsManager) {
        // Every subscription the library loads or inserts reports to the dispatcher.
        m_feedsManager = std::make_unique<FeedsManager>(UISyncDispatcher::shared());
        // Updates are allowed from the start; scheduleUpdates allows them again before it starts
        // the turns.
        m_feedsManager->setAllowUpdates(true);
        // First of the observers: the screen follows every change the library announces.
        m_feedsManager->addObserver(*UISyncDispatcher::shared());
    }
    return *m_feedsManager;
}

const QString& AppDelegate::libraryFolder() {
    // An empty folder from Options is replaced by the user's library folder once, then cached.
    if (m_libraryFolder.isEmpty())
        m_libraryFolder = model::libraryFolderURL();
    return m_libraryFolder;
}

LibraryPersistence& AppDelegate::libraryPersistence() {
    // Building persistence makes the feeds and saved-articles managers first if they do not exist
    // yet.
    if (!m_libraryPersistence)
        m_libraryPersistence = std::make_unique<LibraryPersistence>(libraryFolder(), feedsManager(),
                                                                    savedArticlesManager(), m_sessionFactory);
    return *m_libraryPersistence;
}

SavedArticlesManager& AppDelegate::savedArticlesManager() {
    if (!m_savedArticlesManager)
        m_savedArticlesManager = std::make_unique<SavedArticlesManager>(libraryFolder(), m_sessionFactory);
    return *m_savedArticlesManager;
}

CollectionEntityManager& AppDelegate::collectionEntityManager() {
    if (!m_collectionEntityManager)
        m_collectionEntityManager =
            std::make_unique<CollectionEntityManager>(feedsManager(), savedArticlesManager(), *m_defaults);
    return *m_collectionEntityManager;
}

OPMLPanels& AppDelegate::opmlPanels() {
    if (!m_opmlPanels)
        m_opmlPanels =
            std::make_unique<OPMLPanels>(feedsManager(), m_sessionFactory, [this] { saveLibrary(); });
    return *m_opmlPanels;
}

ActionWindows& AppDelegate::windows() {
    // Windows from Options are kept. Otherwise the program's own windows are made on first use,
    // sharing the opener and the saved articles.
    if (!m_windows)
        m_windows = std::make_unique<StoryboardWindows>(savedArticlesManager(), *m_externalOpener);
    return *m_windows;
}

ApplicationActions& AppDelegate::actions() {
    // The actions are built on the same collaborators the rest of the delegate uses, creating any
    // of them that are missing.
    if (!m_actions)
        m_actions = std::make_unique<ApplicationActions>(feedsManager(), *m_defaults, windows(), opmlPanels(),
                                                         *m_externalOpener, *m_modifierSource);
    return *m_actions;
}

SystemEventHandler& AppDelegate::systemEventHandler() {
    if (!m_systemEventHandler) {
        // The pending system events move into the handler, so m_systemEvents is empty from here
        // on. The tray check reads m_menuExtraManager directly, so asking it never builds the
        // menu.
        m_systemEventHandler = std::make_unique<SystemEventHandler>(SystemEventHandler::Environment{
            feedsManager(), *m_defaults, windows(), m_sessionFactory, std::move(m_systemEvents),
            [this] { return m_menuExtraManager && m_menuExtraManager->statusItem().isVisibleInTray(); }});
    }
    return *m_systemEventHandler;
}

MenuExtraManager& AppDelegate::menuExtraManager() {
    if (!m_menuExtraManager) {
        // The menu gets a fresh status item and the launcher badge from the desktop integration.
        m_menuExtraManager = std::make_unique<MenuExtraManager>(
            makeMenuEnvironment(*this, makeStatusItem(), m_desktopIntegration.launcherBadge()));
    }
    return *m_menuExtraManager;
}

std::unique_ptr<StatusItem> AppDelegate::makeStatusItem() {
    return std::make_unique<TrayStatusItem>();
}

void AppDelegate::registerDefaultPreferences() {
    PlatformPreferenceDefaults platformDefaults;
    // The application's current fonts become the defaults for the font size preferences.
    platformDefaults.systemFontSize = QApplication::font().pointSizeF();
    platformDefaults.menuFontSize = QApplication::font("QMenu").pointSizeF();
    model::registerDefaultPreferences(*m_defaults, platformDefaults);
}

void AppDelegate::scheduleUpdates() {
    FeedsManager& manager = feedsManager();
    // Updates run in turns over the current top-level feeds, with this delegate as parent.
    manager.setAllowUpdates(true);
    startUpdatesInTurns(manager, manager.feeds(), this);
}
