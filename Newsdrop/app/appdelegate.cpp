#include "app/appdelegate.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "app/actions/applicationactions.h"
#include "app/actions/externalopener.h"
#include "app/actions/modifiersource.h"
#include "app/actions/storyboardwindows.h"
#include "ui/alertpresenter.h"
#include "app/notifier/feedeventnotifier.h"
#include "app/opml/opmlpanels.h"
#include "app/menushell.h"
#include "app/statusmenu/menuextramanager.h"
#include "app/statusmenu/traystatusitem.h"
#include "app/storyboardregistry.h"
#include "app/system/systemeventhandler.h"
#include "app/updatesinturns.h"
#include "browser/splash/splashviewcontroller.h"
#include "browser/splash/splashwindowcontroller.h"
#include "buildconfig.h"
#include "model/collectionentitymanager.h"
#include "model/defaultfeedreader.h"
#include "model/feedsmanager.h"
#include "model/libraryhelper.h"
#include "model/librarysavescheduler.h"
#include "model/librarystorage.h"
#include "model/preferencekeys.h"
#include "model/preferences.h"
#include "model/savedarticlesmanager.h"
#include "platform/autostartentry.h"
#include "platform/console.h"
#include "platform/launcherbadge.h"
#include "platform/programlayout.h"
#include "platform/terminatelauncher.h"
#include "platform/userdefaults.h"
#include "platform/xdgfolders.h"
#include "ui/localizedstrings.h"
#include "ui/uisyncdispatcher.h"

namespace {
AppDelegate* sharedDelegate = nullptr;

} // namespace

AppDelegate::AppDelegate() : AppDelegate(Options{}) {}

AppDelegate::AppDelegate(Options options, QObject* parent)
    : QObject(parent), m_defaults(options.defaults ? options.defaults : &platform::UserDefaults::standard()),
      m_sessionFactory(std::move(options.sessionFactory)),
      m_defaultFeedURL(options.defaultFeedURL.isEmpty() ? QString::fromUtf8(buildconfig::defaultFeedUrl)
                                                        : options.defaultFeedURL),
      m_libraryFolder(std::move(options.libraryFolder)),
      m_feedEventNotifier(options.feedEventNotifier ? std::move(options.feedEventNotifier)
                                                    : std::make_unique<FeedEventNotifier>(*m_defaults)),
      m_externalOpener(options.externalOpener ? std::move(options.externalOpener)
                                              : std::make_unique<DesktopExternalOpener>()),
      m_modifierSource(options.modifierSource ? std::move(options.modifierSource)
                                              : std::make_unique<KeyboardModifierSource>()),
      m_windows(std::move(options.windows)), m_systemEvents(std::move(options.systemEvents)),
      m_launcherApplicationBundleID(QString::fromUtf8(buildconfig::launcherId)),
      m_startSequence(*this, *m_defaults) {
    sharedDelegate = this;
    storyboard::setUserDefaults(m_defaults);
    UISyncDispatcher::shared()->setShell(this);
}

AppDelegate::~AppDelegate() {
    storyboard::releaseFeedsBrowserWindowController();
    // The menu and the collections refer to the managers; they go first.
    m_menuExtraManager.reset();
    m_collectionEntityManager.reset();
    if (sharedDelegate == this)
        sharedDelegate = nullptr;
    if (UISyncDispatcher::shared()->shell() == this)
        UISyncDispatcher::shared()->setShell(nullptr);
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
        m_feedsManager->setAllowUpdates(true);
        // First of the observers: the screen follows every change the library announces.
        m_feedsManager->addObserver(*UISyncDispatcher::shared());
    }
    return *m_feedsManager;
}

const QString& AppDelegate::libraryFolder() {
    if (m_libraryFolder.isEmpty())
        m_libraryFolder = model::libraryFolderURL();
    return m_libraryFolder;
}

LibraryStorage& AppDelegate::libraryStorage() {
    if (!m_libraryStorage)
        m_libraryStorage = std::make_unique<LibraryStorage>(libraryFolder(), m_sessionFactory);
    return *m_libraryStorage;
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
    if (!m_windows)
        m_windows = std::make_unique<StoryboardWindows>(savedArticlesManager(), *m_externalOpener);
    return *m_windows;
}

ApplicationActions& AppDelegate::actions() {
    if (!m_actions)
        m_actions = std::make_unique<ApplicationActions>(feedsManager(), *m_defaults, windows(), opmlPanels(),
                                                         *m_externalOpener, *m_modifierSource);
    return *m_actions;
}

SystemEventHandler& AppDelegate::systemEventHandler() {
    if (!m_systemEventHandler) {
        m_systemEventHandler = std::make_unique<SystemEventHandler>(SystemEventHandler::Environment{
            feedsManager(), *m_defaults, windows(), m_sessionFactory, std::move(m_systemEvents),
            [this] { return m_menuExtraManager && m_menuExtraManager->statusItem().isVisibleInTray(); }});
    }
    return *m_systemEventHandler;
}

void AppDelegate::registerSystemObservers() {
    systemEventHandler().registerSystemObservers();
}

void AppDelegate::unregisterSystemObservers() {
    systemEventHandler().unregisterSystemObservers();
}

MenuExtraManager& AppDelegate::menuExtraManager() {
    if (!m_menuExtraManager) {
        m_menuExtraManager = std::make_unique<MenuExtraManager>(
            makeMenuEnvironment(*this, makeStatusItem(), m_launcherBadge.get()));
    }
    return *m_menuExtraManager;
}

std::unique_ptr<StatusItem> AppDelegate::makeStatusItem() {
    return std::make_unique<TrayStatusItem>();
}

void AppDelegate::addDefaultFeedIfNeeded() {
    if (m_defaults->boolForKey(preferencekeys::addedDefaultFeed))
        return;
    const QUrl url(m_defaultFeedURL, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    FeedsManager& manager = feedsManager();
    if (manager.feedItemWithURL(url))
        return;
    FeedItemPtr item = FeedItem::create(QString(), url, 30, QString(), QString(), m_sessionFactory);
    // At the end, with the library's delegate (the sync dispatcher). The start
    // sequence that follows fetches every subscription, this one with them; fetching
    // here too would cancel this fetch at once.
    manager.insertFeed(item, static_cast<qint64>(manager.feeds().size()), nullptr);
    item->startUpdating(false);
    m_defaults->setValue(preferencekeys::addedDefaultFeed, true);
}

void AppDelegate::terminateLauncherIfRunning() {
    (void)platform::terminateLauncherIfRunning(m_launcherApplicationBundleID,
                                               QString::fromUtf8(buildconfig::appId));
}

bool AppDelegate::setLaunchOnLogin(bool isEnabled) {
    const platform::AutostartEntry entry(platform::xdgConfigHome(), m_launcherApplicationBundleID);
    bool isDone = false;
    if (!isEnabled) {
        isDone = entry.disable();
    } else if (const std::optional<QString> launcher = platform::siblingProgramPath(
                   QCoreApplication::applicationFilePath(), QString::fromUtf8(buildconfig::mainRelativePath),
                   QString::fromUtf8(buildconfig::launcherRelativePath))) {
        isDone = entry.enable(QStringLiteral("Newsdrop"), *launcher);
    }
    if (!isDone)
        platform::printLine("Could not set launch on login");
    return isDone;
}

void AppDelegate::registerDefaultPreferences() {
    PlatformPreferenceDefaults platformDefaults;
    platformDefaults.systemFontSize = QApplication::font().pointSizeF();
    platformDefaults.menuFontSize = QApplication::font("QMenu").pointSizeF();
    model::registerDefaultPreferences(*m_defaults, platformDefaults);
}

void AppDelegate::setActivationPolicy(bool isAccessory) {
    // Without a launcher icon there is nothing to put a badge on.
    if (isAccessory)
        m_launcherBadge.reset();
    else if (!m_launcherBadge)
        m_launcherBadge = std::make_unique<platform::LauncherBadge>(QString::fromUtf8(buildconfig::appId));
}

void AppDelegate::showSplashWithCompletion(std::function<void()> completion) {
    SplashWindowController* splash = storyboard::sharedSplashWindowController();
    SplashViewController* content = splash ? splash->contentViewController() : nullptr;
    if (!content) {
        completion();
        return;
    }
    splash->showWindow();
    content->setOnDismiss(std::move(completion));
}

void AppDelegate::askToBecomeDefaultFeedReader(std::function<void()> completion) {
    namespace keys = preferencekeys;
    if (m_defaults->boolForKey(keys::askedSetAsDefaultFeedReader)) {
        completion();
        return;
    }
    DefaultFeedReader reader(*m_defaults, QString::fromUtf8(buildconfig::appId) + QStringLiteral(".desktop"));
    if (reader.isDefault()) {
        completion();
        return;
    }
    m_defaults->setValue(keys::askedSetAsDefaultFeedReader, true);
    const AlertPresenter::Alert alert{
        localizedString(QStringLiteral("askForDefaultFeedReaderTitle")),
        localizedString(QStringLiteral("askForDefaultFeedReaderMessage")),
        {localizedString(QStringLiteral("buttonOK")), localizedString(QStringLiteral("buttonCancel"))}};
    // The start sequence waits for the answer, without a nested event loop.
    AlertPresenter::runSheetOrModal(alert, [self = QPointer<AppDelegate>(this), reader,
                                            completion = std::move(completion)](int response) mutable {
        if (!self)
            return;
        if (response == AlertPresenter::FirstButtonReturn)
            (void)reader.becomeDefault();
        completion();
    });
}

void AppDelegate::createLibraryFolders() {
    model::createLibraryFolders(libraryFolder());
}

void AppDelegate::loadLibrary() {
    libraryStorage().load(feedsManager());
    m_isLibraryLoaded = true;
    // From now on every change the library announces is on disk a few seconds later.
    m_librarySaver = std::make_unique<LibrarySaveScheduler>(feedsManager(), libraryStorage());
}

bool AppDelegate::saveLibrary() {
    // Before the load (a quit or logout during the first-run splash or question) the
    // list in memory is not the user's library: writing it would replace the file.
    return !m_isLibraryLoaded || m_librarySaver->saveNow().ok();
}

void AppDelegate::scheduleUpdates() {
    FeedsManager& manager = feedsManager();
    manager.setAllowUpdates(true);
    startUpdatesInTurns(manager, manager.feeds(), this);
}

void AppDelegate::loadSavedArticles() {
    savedArticlesManager().load();
    m_areSavedArticlesLoaded = true;
}

bool AppDelegate::saveSavedArticles() {
    return !m_areSavedArticlesLoaded || savedArticlesManager().save().ok();
}

void AppDelegate::showFeedsBrowserAtStart() {
    windows().showFeedsBrowser(nullptr);
}

void AppDelegate::updateCollections() {
    collectionEntityManager().updateCollections();
}

void AppDelegate::requestMenuUpdate() {
    menuExtraManager().requestMenuUpdate();
}

void AppDelegate::updateCollections(const std::vector<FeedItemPtr>& items) {
    collectionEntityManager().updateCollections(items);
}

void AppDelegate::requestMenuUpdate(const std::vector<FeedItemPtr>& items) {
    menuExtraManager().requestMenuUpdate(items);
}

void AppDelegate::notifyNewArticles(const FeedItemPtr& item,
                                    const std::vector<FeedItemArticlePtr>& articles) {
    m_feedEventNotifier->notifyNewArticles(item, articles);
}

void AppDelegate::notifyError(const FeedItemPtr& item) {
    m_feedEventNotifier->notifyError(item);
}
