#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "app/actions/actionwindows.h"
#include "app/actions/externalopener.h"
#include "app/actions/modifiersource.h"
#include "app/desktopintegration.h"
#include "app/dispatchershell.h"
#include "app/firstrun.h"
#include "app/librarypersistence.h"
#include "app/notifier/feedeventnotifier.h"
#include "app/startsequence.h"
#include "app/system/systemeventhandler.h"
#include "app/system/systemevents.h"
#include "model/feedsession.h"

class ApplicationActions;
class CollectionEntityManager;
class FeedsManager;
class MenuExtraManager;
class OPMLPanels;
class SavedArticlesManager;
class StatusItem;

namespace platform {
class UserDefaults;
} // namespace platform

// The program's delegate: owns the long-lived services, which every other part reaches
// through AppDelegate::shared(), and puts the steps of the start and the termination in
// order; what it owns does them. Exactly one lives at a time, on the main thread.
class AppDelegate : public QObject, public StartSteps {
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
    [[nodiscard]] DesktopIntegration& desktopIntegration() { return m_desktopIntegration; }
    LibraryPersistence& libraryPersistence();

    [[nodiscard]] FeedEventNotifier& feedEventNotifier() const { return *m_feedEventNotifier; }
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

    void registerDefaultPreferences() override;
    void setActivationPolicy(bool isAccessory) override {
        m_desktopIntegration.setActivationPolicy(isAccessory);
    }
    void showSplashWithCompletion(std::function<void()> completion) override {
        m_firstRun.showSplashWithCompletion(std::move(completion));
    }
    void askToBecomeDefaultFeedReader(std::function<void()> completion) override {
        m_firstRun.askToBecomeDefaultFeedReader(std::move(completion));
    }
    void addDefaultFeedIfNeeded() override { m_firstRun.addDefaultFeedIfNeeded(feedsManager()); }
    void createLibraryFolders() override { libraryPersistence().createLibraryFolders(); }
    void loadLibrary() override { libraryPersistence().loadLibrary(); }
    void scheduleUpdates() override;
    void loadSavedArticles() override { libraryPersistence().loadSavedArticles(); }
    void registerSystemObservers() override { systemEventHandler().registerSystemObservers(); }
    void requestMenuUpdate() override { m_dispatcherShell.requestMenuUpdate(); }
    void showFeedsBrowserAtStart() override { windows().showFeedsBrowser(nullptr); }
    void terminateLauncherIfRunning() override { m_desktopIntegration.terminateLauncherIfRunning(); }
    void unregisterSystemObservers() override { systemEventHandler().unregisterSystemObservers(); }
    // Nothing was loaded before the library's files were first used: nothing to write.
    bool saveLibrary() override { return !m_libraryPersistence || m_libraryPersistence->saveLibrary(); }
    bool saveSavedArticles() override {
        return !m_libraryPersistence || m_libraryPersistence->saveSavedArticles();
    }

  protected:
    // The tray entry; tests hand in one without a tray host.
    [[nodiscard]] virtual std::unique_ptr<StatusItem> makeStatusItem();

  private:
    [[nodiscard]] const QString& libraryFolder();

    platform::UserDefaults* m_defaults;
    FeedSessionFactory m_sessionFactory;
    QString m_libraryFolder;
    std::unique_ptr<FeedsManager> m_feedsManager;
    std::unique_ptr<SavedArticlesManager> m_savedArticlesManager;
    // After the managers: it goes first.
    std::unique_ptr<LibraryPersistence> m_libraryPersistence;
    std::unique_ptr<CollectionEntityManager> m_collectionEntityManager;
    // Before the menu: it holds the launcher badge the menu shows its count on.
    DesktopIntegration m_desktopIntegration;
    std::unique_ptr<MenuExtraManager> m_menuExtraManager;
    std::unique_ptr<FeedEventNotifier> m_feedEventNotifier;
    std::unique_ptr<ExternalOpener> m_externalOpener;
    std::unique_ptr<ModifierSource> m_modifierSource;
    std::unique_ptr<OPMLPanels> m_opmlPanels;
    std::unique_ptr<ActionWindows> m_windows;
    std::unique_ptr<ApplicationActions> m_actions;
    std::unique_ptr<SystemEvents> m_systemEvents; // until the handler takes it
    std::unique_ptr<SystemEventHandler> m_systemEventHandler;
    FirstRun m_firstRun;
    StartSequence m_startSequence;
    // Made last, gone first: nothing reaches the menu or the collections while the rest goes.
    DispatcherShell m_dispatcherShell;
};
