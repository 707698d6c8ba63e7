#pragma once

#include <QStringList>

#include "app/appdelegate.h"
#include "app/statusmenu/menuextramanager.h"
#include "menutestsupport.h"
#include "model/feedsmanager.h"
#include "statusmenu/recordingstatusitem.h"

// An application delegate that records what the sync path hands the shell, with a
// tray entry that needs no tray host and sessions that never fetch.
class RecordingAppDelegate : public AppDelegate {
  public:
    RecordingAppDelegate(platform::UserDefaults& defaults, CountingSessions& sessions,
                         const QString& defaultFeedURL = "http://127.0.0.1/default.xml")
        : AppDelegate(Options{&defaults, sessions.factory(), defaultFeedURL, QString()}) {}

    QStringList steps;
    std::vector<std::pair<FeedItemPtr, size_t>> notifiedNewArticles;
    std::vector<FeedItemPtr> notifiedErrors;
    int collectionUpdates = 0;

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

  protected:
    std::unique_ptr<StatusItem> makeStatusItem() override { return std::make_unique<RecordingStatusItem>(); }
};

// The real start and termination steps over a library folder of the test's own,
// with a tray entry that needs no tray host.
class TrayFreeAppDelegate : public AppDelegate {
  public:
    TrayFreeAppDelegate(platform::UserDefaults& defaults, CountingSessions& sessions,
                        const QString& libraryFolder,
                        const QString& defaultFeedURL = "http://127.0.0.1/default.xml")
        : AppDelegate(Options{&defaults, sessions.factory(), defaultFeedURL, libraryFolder}) {}

  protected:
    std::unique_ptr<StatusItem> makeStatusItem() override { return std::make_unique<RecordingStatusItem>(); }
};
