#pragma once

#include <QAbstractItemModelTester>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "browser/feeds/feedsbrowserfeedsviewcontroller.h"
#include "browser/feeds/feedsoutlineviewdatacontroller.h"
#include "model/collectionentitymanager.h"
#include "model/feedgroup.h"
#include "model/feeditem.h"
#include "model/feedseparator.h"
#include "model/feedsmanager.h"
#include "model/savedarticlesmanager.h"
#include "platform/notificationcenter.h"
#include "platform/userdefaults.h"

// What the sidebar sends up to the window.
class RecordingResponder : public FeedsBrowserResponder {
  public:
    void showFeed(const FeedPtr& feed) override { shownFeeds.push_back(feed); }
    void showCollectionArticles(const std::vector<FeedItemArticlePtr>& articles) override {
        shownCollections.push_back(articles);
    }
    void showArticle(const FeedItemArticlePtr& article) override { (void)article; }

    std::vector<FeedPtr> shownFeeds;
    std::vector<std::vector<FeedItemArticlePtr>> shownCollections;
};

// A subscription with `unread` unread and `read` read articles; never fetches.
FeedItemPtr makeItem(const QString& name, int unread = 0, int read = 0);
// A group holding `children`, not in any library yet.
FeedGroupPtr makeGroup(const QString& name, const std::vector<FeedPtr>& children = {});

// The library, the collections and the preferences of one sidebar, all private.
class SidebarFixture : public ::testing::Test {
  protected:
    SidebarFixture();
    ~SidebarFixture() override;

    // The sidebar over the library as it stands; its model runs under the model tester.
    FeedsBrowserFeedsViewController& sidebar();
    FeedsOutlineViewDataController& outline() { return sidebar().dataController(); }

    // Whether the outline's feed rows list exactly the library, group by group.
    void expectMirrorsLibrary();
    // The names of the rows under `parent`, "-" for a separator.
    [[nodiscard]] QStringList rowNames(const QModelIndex& parent);
    [[nodiscard]] QModelIndex feedsRow() {
        return outline().collectionGroupIndex(FeedsOutlineViewDataController::CollectionGroupKind::feeds);
    }

    QTemporaryDir folder;
    platform::UserDefaults defaults;
    platform::NotificationCenter center;
    FeedsManager manager;
    SavedArticlesManager savedArticles;
    CollectionEntityManager collections;
    RecordingResponder responder;
    // Removals the library announced (what the sync path follows).
    int removals = 0;
    int menuUpdates = 0;
    std::vector<FeedItemPtr> editedItems;
    std::vector<FeedGroupPtr> editedGroups;

  private:
    class RemovalCounter : public FeedTreeObserver {
      public:
        explicit RemovalCounter(int& count) : m_count(count) {}
        void feedsWereRemoved(const FeedGroupPtr&, int, int) override { ++m_count; }

      private:
        int& m_count;
    };

    RemovalCounter m_removalCounter{removals};
    std::unique_ptr<FeedsBrowserFeedsViewController> m_sidebar;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};
