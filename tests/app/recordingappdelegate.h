#pragma once

#include <QStringList>

#include "app/appdelegate.h"
#include "app/menuextramanager.h"
#include "model/feedsmanager.h"
#include "recordingstatusitem.h"
#include "menutestsupport.h"

// An application delegate whose calls into other parts are recorded in order,
// with a tray entry that needs no tray host and sessions that never fetch.
class RecordingAppDelegate : public AppDelegate {
  public:
    RecordingAppDelegate(platform::UserDefaults& defaults, CountingSessions& sessions,
                         const QString& defaultFeedURL = "http://127.0.0.1/default.xml")
        : AppDelegate(Options{&defaults, sessions.factory(), defaultFeedURL, QString()}),
          m_sessions(sessions) {}

    QStringList steps;
    std::vector<FeedPtr> libraryFile; // what loadLibrary appends
    std::vector<std::pair<FeedItemPtr, size_t>> notifiedNewArticles;
    std::vector<FeedItemPtr> notifiedErrors;
    int collectionUpdates = 0;

    void registerDefaultPreferences() override { steps << "registerDefaultPreferences"; }
    void setActivationPolicy(bool isAccessory) override {
        steps << (isAccessory ? "activation:accessory" : "activation:regular");
    }
    void showSplashWithCompletion(std::function<void()> completion) override {
        steps << "showSplash";
        AppDelegate::showSplashWithCompletion(std::move(completion));
    }
    void addDefaultFeedIfNeeded() override {
        steps << "addDefaultFeedIfNeeded";
        AppDelegate::addDefaultFeedIfNeeded();
    }
    void askToBecomeDefaultFeedReader() override {
        steps << "askToBecomeDefaultFeedReader";
        AppDelegate::askToBecomeDefaultFeedReader();
    }
    void startApplication() override {
        steps << "startApplication";
        AppDelegate::startApplication();
    }
    void createLibraryFolders() override { steps << "createLibraryFolders"; }
    void loadLibrary() override {
        steps << "loadLibrary";
        feedsManager().appendFeeds(libraryFile);
    }
    void saveLibrary() override { steps << "saveLibrary"; }
    void loadSavedArticles() override {
        steps << QString("loadSavedArticles(timers:%1)").arg(runningTimers());
    }
    void saveSavedArticles() override { steps << "saveSavedArticles"; }
    void registerSystemObservers() override { steps << "registerSystemObservers"; }
    void unregisterSystemObservers() override { steps << "unregisterSystemObservers"; }
    void showFeedsBrowserAtStart() override { steps << "showFeedsBrowser"; }
    void terminateLauncherIfRunning() override { steps << "terminateLauncherIfRunning"; }
    MenuExtraManager& menuExtraManager() override {
        steps << "menuExtraManager";
        return AppDelegate::menuExtraManager();
    }
    void updateCollections() override { ++collectionUpdates; }
    void notifyNewArticles(const FeedItemPtr& item,
                           const std::vector<FeedItemArticlePtr>& articles) override {
        notifiedNewArticles.emplace_back(item, articles.size());
    }
    void notifyError(const FeedItemPtr& item) override { notifiedErrors.push_back(item); }

    [[nodiscard]] int runningTimers() {
        int running = 0;
        for (const FeedItemPtr& item : FeedsManager::feedItems(feedsManager().feeds()))
            running += item->vellumSessionTimer() ? 1 : 0;
        return running;
    }

  protected:
    std::unique_ptr<StatusItem> makeStatusItem() override { return std::make_unique<RecordingStatusItem>(); }

  private:
    CountingSessions& m_sessions;
};

// The real start and termination steps over a library folder of the test's own,
// with a tray entry that needs no tray host.
class TrayFreeAppDelegate : public AppDelegate {
  public:
    TrayFreeAppDelegate(platform::UserDefaults& defaults, CountingSessions& sessions,
                        const QString& libraryFolder)
        : AppDelegate(Options{&defaults, sessions.factory(), "http://127.0.0.1/default.xml", libraryFolder}) {
    }

  protected:
    std::unique_ptr<StatusItem> makeStatusItem() override { return std::make_unique<RecordingStatusItem>(); }
};
