#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "browser/feedsbrowserpanes.h"
#include "model/feed.h"
#include "model/feedgroup.h"
#include "model/feeditem.h"

class CollectionEntityManager;
class FeedsManager;
class FeedsOutlineView;
class FeedsOutlineViewDataController;
class QAction;
class QModelIndex;

namespace platform {
class NotificationCenter;
class UserDefaults;
} // namespace platform

// The feeds browser's sidebar: the outline of collections and feeds. It turns the
// selection into showFeed / showCollectionArticles for the window controller,
// selects and reveals a feed, removes feeds (asking first when the user deletes)
// and opens the edit sheets on a double click. Main thread only.
class FeedsBrowserFeedsViewController : public QObject, public FeedsBrowserSidebarPane {
    Q_OBJECT
  public:
    struct Environment {
        FeedsManager& feedsManager;
        const CollectionEntityManager& collectionEntityManager;
        platform::UserDefaults& defaults;
        platform::NotificationCenter& notificationCenter;
        // Asks the status menu to rebuild after a drop.
        std::function<void()> requestMenuUpdate;
        // The edit sheets for a subscription and for a group.
        std::function<void(const FeedItemPtr&)> showNewFeedItemWindow;
        std::function<void(const FeedGroupPtr&)> showNewFeedGroupWindow;
    };

    FeedsBrowserFeedsViewController(Environment environment, FeedsBrowserResponder& responder,
                                    QObject* parent = nullptr);
    ~FeedsBrowserFeedsViewController() override;

    // The outline; it belongs to this controller wherever the window puts it.
    [[nodiscard]] QWidget* view() override;
    [[nodiscard]] FeedPtr selectedFeed() const override;
    void setSelectedFeed(const FeedPtr& feed) override;
    void removeFeed(const FeedPtr& feed) override;
    void reloadFeedItems(const FeedItemPtr& item) override;

    // Reveals and selects the feed's row (alone, or added to the selection).
    void selectFeed(const FeedPtr& feed, bool extendSelection);
    // Reloads the outline, then reveals the selected feed; runs each time the view is shown.
    void viewDidAppear();
    // The Delete command: asks, then removes the selected feed.
    void deleteSelectedFeed();
    // Asks whether to delete `feed`, and removes it on "Yes".
    void confirmRemoval(const FeedPtr& feed) override;
    // The question that names what goes: "Delete “Science & Tech” and its 12 feeds?"
    [[nodiscard]] static QString removalQuestion(const Feed& feed);
    // Opens the edit sheet of the selected row.
    void editFeed();

    // Enabled exactly while a feed is selected.
    [[nodiscard]] QAction* deleteAction() const { return m_deleteAction; }
    [[nodiscard]] FeedsOutlineView* outlineView() const;
    [[nodiscard]] FeedsOutlineViewDataController& dataController() const { return *m_dataController; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showArticlesForSelection(const QModelIndex& index);
    void setSelectedFeedQuietly(const FeedPtr& feed);
    void showContextMenu(const QPoint& position);

    Environment m_environment;
    FeedsBrowserResponder& m_responder;
    std::unique_ptr<FeedsOutlineViewDataController> m_dataController;
    QPointer<FeedsOutlineView> m_outlineView;
    QAction* m_deleteAction = nullptr;
    std::weak_ptr<Feed> m_selectedFeed;
    std::vector<std::weak_ptr<Feed>> m_expandedFeeds;
};
