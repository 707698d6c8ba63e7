#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "app/startsequence.h"
#include "model/feeditem.h"
#include "model/feedsession.h"
#include "ui/menuaction.h"
#include "ui/uisyncdispatcher.h"

class CollectionEntityManager;
class FeedsManager;
class LibraryStorage;
class MenuExtraManager;
class SavedArticlesManager;
class StatusItem;

namespace platform {
class LauncherBadge;
class UserDefaults;
} // namespace platform

// The program's delegate and service locator: decides the order in which the
// program comes up and what is saved when it ends, and owns the long-lived
// services that every other part reaches through AppDelegate::shared(). Exactly
// one lives at a time, on the main thread, for the whole run.
class AppDelegate : public QObject,
                    public MenuActionResponder,
                    public StartSteps,
                    public UISyncDispatcher::Shell {
    Q_OBJECT
  public:
    struct Options {
        platform::UserDefaults* defaults = nullptr; // null: UserDefaults::standard()
        FeedSessionFactory sessionFactory;          // empty: real sessions
        QString defaultFeedURL;                     // empty: the build's default feed
        QString libraryFolder;                      // empty: the user's library folder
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

    [[nodiscard]] const QString& launcherApplicationBundleID() const { return m_launcherApplicationBundleID; }
    [[nodiscard]] platform::UserDefaults& defaults() const { return *m_defaults; }
    [[nodiscard]] const FeedSessionFactory& sessionFactory() const { return m_sessionFactory; }

    // The start and termination run in the order of StartSequence over the steps below.
    void applicationWillFinishLaunching() { m_startSequence.applicationWillFinishLaunching(); }
    void applicationDidFinishLaunching() { m_startSequence.applicationDidFinishLaunching(); }
    void applicationWillTerminate() { m_startSequence.applicationWillTerminate(); }
    void startApplication() { m_startSequence.startApplication(); }
    // The session manager asks for unsaved data before a logout: the same files
    // as at quit are written, so a logout loses nothing even if no quit follows.
    void saveForLogout() { m_startSequence.saveForLogout(); }

    // Turns starting at login on or off; false (after printing a line) when the
    // desktop's autostart entry could not be changed.
    virtual bool setLaunchOnLogin(bool isEnabled);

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
    void saveLibrary() override;
    void saveSavedArticles() override;

    // What the sync dispatcher asks of the shell; the start asks for the menu too.
    void updateCollections() override;
    void requestMenuUpdate() override;
    void notifyNewArticles(const FeedItemPtr& item, const std::vector<FeedItemArticlePtr>& articles) override;
    void notifyError(const FeedItemPtr& item) override;

    void performMenuAction(MenuAction action, QAction* sender) override;
    [[nodiscard]] bool validateMenuItem(MenuAction action, const QAction& item) override;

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
    std::unique_ptr<CollectionEntityManager> m_collectionEntityManager;
    std::unique_ptr<platform::LauncherBadge> m_launcherBadge;
    std::unique_ptr<MenuExtraManager> m_menuExtraManager;
    const QString m_launcherApplicationBundleID;
    StartSequence m_startSequence;
};
