#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "app/actions/actionwindows.h"
#include "app/actions/externalopener.h"
#include "app/actions/modifiersource.h"
#include "app/notifier/feedeventnotifier.h"
#include "app/startsequence.h"
#include "app/system/systemevents.h"
#include "browser/addfeed/newfeedwindowcontroller.h"
#include "model/articlestatefilter.h"
#include "model/feeditem.h"
#include "model/feedsession.h"
#include "ui/uisyncdispatcher.h"

class ApplicationActions;
class CollectionEntityManager;
class FeedsManager;
class LibraryStorage;
class LibrarySaveScheduler;
class MenuExtraManager;
class OPMLPanels;
class SavedArticlesManager;
class StatusItem;
class SystemEventHandler;

namespace platform {
class LauncherBadge;
class UserDefaults;
} // namespace platform

// The program's delegate and service locator: decides the order in which the
// program comes up and what is saved when it ends, and owns the long-lived
// services that every other part reaches through AppDelegate::shared(). Exactly
// one lives at a time, on the main thread, for the whole run.
class AppDelegate : public QObject, public StartSteps, public UISyncDispatcher::Shell {
    Q_OBJECT
  public:
    struct Options {
        Options() = default;
        Options(platform::UserDefaults* userDefaults, FeedSessionFactory sessions, QString feedURL,
                QString folder)
            : defaults(userDefaults), sessionFactory(std::move(sessions)), defaultFeedURL(std::move(feedURL)),
              libraryFolder(std::move(folder)) {}

        platform::UserDefaults* defaults = nullptr;           // null: UserDefaults::standard()
        FeedSessionFactory sessionFactory;                    // empty: real sessions
        QString defaultFeedURL;                               // empty: the build's default feed
        QString libraryFolder;                                // empty: the user's library folder
        std::unique_ptr<FeedEventNotifier> feedEventNotifier; // null: the desktop's notifications and speech
        std::unique_ptr<SystemEvents> systemEvents;           // null: logind on the system bus
        std::unique_ptr<ExternalOpener> externalOpener;       // null: the desktop's default programs
        std::unique_ptr<ModifierSource> modifierSource;       // null: the keyboard's state
        std::unique_ptr<ActionWindows> windows;               // null: the program's own windows
    };

    AppDelegate();
    explicit AppDelegate(Options options, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The program's delegate; null outside its lifetime.
    [[nodiscard]] static AppDelegate* shared();

    // Made on first use, kept to the end.
    virtual FeedsManager& feedsManager();
    virtual SavedArticlesManager& savedArticlesManager();
    virtual MenuExtraManager& menuExtraManager();
    virtual CollectionEntityManager& collectionEntityManager();
    OPMLPanels& opmlPanels();
    ActionWindows& windows();
    // The responder of the menu items without a target of their own.
    ApplicationActions& actions();
    SystemEventHandler& systemEventHandler();

    [[nodiscard]] FeedEventNotifier& feedEventNotifier() const { return *m_feedEventNotifier; }
    [[nodiscard]] const QString& launcherApplicationBundleID() const { return m_launcherApplicationBundleID; }
    [[nodiscard]] platform::UserDefaults& defaults() const { return *m_defaults; }
    [[nodiscard]] const FeedSessionFactory& sessionFactory() const { return m_sessionFactory; }

    // The start and termination run in the order of StartSequence over the steps below.
    void applicationWillFinishLaunching() { m_startSequence.applicationWillFinishLaunching(); }
    void applicationDidFinishLaunching() { m_startSequence.applicationDidFinishLaunching(); }
    // False when something could not be saved: the program then ends with a failure status.
    bool applicationWillTerminate() { return m_startSequence.applicationWillTerminate(); }
    void startApplication() { m_startSequence.startApplication(); }
    // The session manager asks for unsaved data before a logout: the same files
    // as at quit are written, so a logout loses nothing even if no quit follows.
    bool saveForLogout() { return m_startSequence.saveForLogout(); }

    // Turns starting at login on or off; false (after printing a line) when the
    // desktop's autostart entry could not be changed.
    virtual bool setLaunchOnLogin(bool isEnabled);
    // Deletes every file of the library's Data, Caches and Images folders; the
    // library in memory stays (app/preferencesshell.cpp).
    void removeAllItemFiles();

    void registerDefaultPreferences() override;
    void setActivationPolicy(bool isAccessory) override;
    void showSplashWithCompletion(std::function<void()> completion) override;
    void addDefaultFeedIfNeeded() override;
    void askToBecomeDefaultFeedReader(std::function<void()> completion) override;
    void createLibraryFolders() override;
    void loadLibrary() override;
    void scheduleUpdates() override;
    void loadSavedArticles() override;
    void registerSystemObservers() override;
    void showFeedsBrowserAtStart() override;
    void terminateLauncherIfRunning() override;
    void unregisterSystemObservers() override;
    bool saveLibrary() override;
    bool saveSavedArticles() override;

    // What the sync dispatcher asks of the shell; the start asks for the menu too.
    void updateCollections() override;
    void requestMenuUpdate() override;
    void updateCollections(const std::vector<FeedItemPtr>& items) override;
    void requestMenuUpdate(const std::vector<FeedItemPtr>& items) override;
    void notifyNewArticles(const FeedItemPtr& item, const std::vector<FeedItemArticlePtr>& articles) override;
    void notifyError(const FeedItemPtr& item) override;

  protected:
    // The tray entry; tests hand in one without a tray host.
    [[nodiscard]] virtual std::unique_ptr<StatusItem> makeStatusItem();

  private:
    [[nodiscard]] const QString& libraryFolder();
    [[nodiscard]] LibraryStorage& libraryStorage();

    platform::UserDefaults* m_defaults;
    FeedSessionFactory m_sessionFactory;
    QString m_defaultFeedURL;
    QString m_libraryFolder;
    std::unique_ptr<LibraryStorage> m_libraryStorage;
    std::unique_ptr<FeedsManager> m_feedsManager;
    std::unique_ptr<SavedArticlesManager> m_savedArticlesManager;
    // After the storage and the library: it goes first.
    std::unique_ptr<LibrarySaveScheduler> m_librarySaver;
    std::unique_ptr<CollectionEntityManager> m_collectionEntityManager;
    std::unique_ptr<platform::LauncherBadge> m_launcherBadge;
    std::unique_ptr<MenuExtraManager> m_menuExtraManager;
    std::unique_ptr<FeedEventNotifier> m_feedEventNotifier;
    std::unique_ptr<ExternalOpener> m_externalOpener;
    std::unique_ptr<ModifierSource> m_modifierSource;
    std::unique_ptr<OPMLPanels> m_opmlPanels;
    std::unique_ptr<ActionWindows> m_windows;
    std::unique_ptr<ApplicationActions> m_actions;
    std::unique_ptr<SystemEvents> m_systemEvents; // until the handler takes it
    std::unique_ptr<SystemEventHandler> m_systemEventHandler;
    bool m_isLibraryLoaded = false;
    bool m_areSavedArticlesLoaded = false;
    const QString m_launcherApplicationBundleID;
    StartSequence m_startSequence;
};
