#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "app/actions/externalopener.h"
#include "app/actions/modifiersource.h"
#include "app/notifier/feedeventnotifier.h"
#include "app/startsequence.h"
#include "app/system/systemevents.h"
#include "browser/addfeed/newfeedwindowcontroller.h"
#include "model/articlestatefilter.h"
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

    [[nodiscard]] FeedEventNotifier& feedEventNotifier() const { return *m_feedEventNotifier; }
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
    void saveLibrary() override;
    void saveSavedArticles() override;

    // What the sync dispatcher asks of the shell; the start asks for the menu too.
    void updateCollections() override;
    void requestMenuUpdate() override;
    void notifyNewArticles(const FeedItemPtr& item, const std::vector<FeedItemArticlePtr>& articles) override;
    void notifyError(const FeedItemPtr& item) override;

    // System events and what the desktop hands over (appdelegatesystem.cpp).
    void pauseOrResumeForSleep(bool wake);
    void machineWillSleep();
    void machineResignedSession();
    void machineDidWake();
    void machineActivatedSession();
    void delayedStartFeedUpdates();
    // Subscribes to a "feed", http or https address; anything else adds nothing.
    virtual void subscribeToURL(const QString& text);
    // Files opened with the program: the OPML ones are imported and appended.
    virtual void openURLs(const QList<QUrl>& urls);
    virtual void appendImportedFeeds(const std::vector<FeedPtr>& feeds);
    // Addresses and files handed over by the desktop or a second start; ignored
    // outside the time the system observers are registered.
    void openArguments(const QStringList& arguments);
    // A desktop action of the program (its launcher's menu). Before the start
    // sequence has run it waits for it.
    void activateAction(const QString& name);
    // The launcher or a second start without arguments: shows the feeds browser when
    // no tray entry is on screen to reach the program by.
    void activate();
    virtual void showFeedsBrowser();
    [[nodiscard]] bool isObservingSystemEvents() const { return m_isObservingSystemEvents; }
    // The delay between a wake and the restart of updates (five seconds).
    void setRestartDelay(int milliseconds) { m_restartDelayMs = milliseconds; }
    [[nodiscard]] int pendingRestarts() const { return static_cast<int>(m_restartTimers.size()); }

    // Application actions (app/actions/appdelegateactions.cpp).
    void newSeparator();
    // A feed's articles, or with none those of every top-level entry in turn.
    void markArticles(const FeedPtr& feed, ArticleStateFilter state);
    void openAllUnreadArticles(const FeedPtr& feed);
    void openArticles(const std::vector<FeedItemArticlePtr>& articles);
    void showArticle(const FeedItemArticlePtr& article);
    void openArticle(const FeedItemArticlePtr& article);
    void openFeed(const FeedPtr& feed);
    virtual void showFeedsBrowserWithSelection(const FeedPtr& feed);
    virtual void showPreferences();
    // The new-feed sheet adding a subscription, or editing `feedItem`.
    virtual void showNewFeedItemWindow(const FeedItemPtr& feedItem = nullptr);
    // The group sheet adding a group, or renaming `feedGroup`.
    virtual void showNewFeedGroupWindow(const FeedGroupPtr& feedGroup = nullptr);
    void presentNewFeedWindow(NewFeedWindowController::Kind kind);
    virtual void showArticleWindow(const FeedItemArticlePtr& article);
    virtual void showEnclosure(const VellumEnclosurePtr& enclosure, const QString& title);

    // The OPML panels (app/opml/appdelegateopml.cpp); both return at once.
    void showImportFromOPML();
    void showExportToOPML();
    // Hands an address to the desktop's default program for it.
    void openExternalURL(const QUrl& url);

    void performMenuAction(MenuAction action, QAction* sender) override;
    [[nodiscard]] bool validateMenuItem(MenuAction action, const QAction& item) override;

  protected:
    // The tray entry; tests hand in one without a tray host.
    [[nodiscard]] virtual std::unique_ptr<StatusItem> makeStatusItem();

  private:
    void showFeedsBrowserWhenStarted();
    void showOPMLOpenPanel(bool replace);
    // What the import panel's file gave: appended, or in place of the library when it
    // gave anything at all; then saved.
    void importFeedsFromPanel(const std::vector<FeedPtr>& feeds, bool replace);
    // `value`, inverted while Shift is held.
    [[nodiscard]] bool invertedByShift(bool value) const;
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
    std::unique_ptr<FeedEventNotifier> m_feedEventNotifier;
    std::unique_ptr<SystemEvents> m_systemEvents;
    std::unique_ptr<ExternalOpener> m_externalOpener;
    std::unique_ptr<ModifierSource> m_modifierSource;
    bool m_isLibraryLoaded = false;
    bool m_areSavedArticlesLoaded = false;
    bool m_isObservingSystemEvents = false;
    bool m_isFeedsBrowserRequested = false;
    bool m_isSuspended = false;
    int m_restartDelayMs = 5000;
    std::vector<std::unique_ptr<QTimer>> m_restartTimers;
    const QString m_launcherApplicationBundleID;
    StartSequence m_startSequence;
};
