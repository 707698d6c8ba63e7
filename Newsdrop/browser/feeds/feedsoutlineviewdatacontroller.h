#pragma once

#include <QAbstractItemModel>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "browser/feeds/feedsoutlinedragdrop.h"
#include "browser/feeds/feedsoutlinemirror.h"
#include "browser/feeds/feedsoutlinerowdata.h"
#include "model/feed.h"
#include "model/feedgroup.h"
#include "model/feeditem.h"
#include "model/feedtreeobserver.h"
#include "platform/notificationcenter.h"

class CollectionEntityManager;
class FeedsManager;

namespace platform {
class UserDefaults;
}

// The sidebar's item model: a "Collections" group with the shown collections and a
// "Feeds" group with the library tree. The rows (FeedsOutlineMirror) change only
// between the begin and end calls of an announced change, so a change nobody
// announced leaves them behind until reloadOutline() instead of naming rows that
// are gone. What a row shows is FeedsOutlineRowData's; drag and drop is
// FeedsOutlineDragDrop's. Main thread only.
class FeedsOutlineViewDataController : public QAbstractItemModel, private FeedTreeObserver {
    Q_OBJECT
  public:
    struct Environment {
        FeedsManager& feedsManager;
        const CollectionEntityManager& collectionEntityManager;
        const platform::UserDefaults& defaults;
        platform::NotificationCenter& notificationCenter;
        // Asks the status menu to rebuild (after a drop).
        std::function<void()> requestMenuUpdate;
    };

    using CollectionGroupKind = feedsoutline::CollectionGroupKind;
    using CollectionItemKind = feedsoutline::CollectionItemKind;
    using RowKind = feedsoutline::RowKind;
    using Role = feedsoutline::Role;
    using enum feedsoutline::Role;

    // The marker a drag from this outline carries; the dragged feeds stay here.
    static inline const QString pasteboardType = QStringLiteral("public.newsdrop");

    explicit FeedsOutlineViewDataController(Environment environment, QObject* parent = nullptr);
    ~FeedsOutlineViewDataController() override;

    // Builds the collections anew and reads the library again. The view keeps its
    // expanded groups across the reset.
    void reloadOutline();
    // The collections group's rows follow the three collection preferences.
    void didUpdateCollections();
    // The new feed's row, when the tree's announcement has not placed it already.
    void didAddFeed(const FeedPtr& feed);

    [[nodiscard]] QModelIndex indexForFeed(const FeedPtr& feed) const;
    [[nodiscard]] QModelIndex collectionGroupIndex(CollectionGroupKind kind) const;
    [[nodiscard]] FeedPtr feedAt(const QModelIndex& index) const;
    [[nodiscard]] std::optional<CollectionItemKind> collectionKindAt(const QModelIndex& index) const;
    [[nodiscard]] std::optional<CollectionGroupKind> collectionGroupKindAt(const QModelIndex& index) const;
    // The library entry a notification names, when the outline shows it.
    [[nodiscard]] FeedPtr shownFeed(const void* object) const;

    // Redraws the collection rows, then `feed`'s row and each group around it,
    // innermost first (their counts follow). None redraws the collections only. The
    // collection rows are redrawn again when the library announces their reload.
    void refreshRow(const FeedPtr& feed);
    void reloadCollectionItems();

    // Drag and drop: the feeds of the drag in progress, in the order of their rows.
    [[nodiscard]] const std::vector<FeedPtr>& draggedFeeds() const { return m_dragDrop.draggedFeeds(); }
    void setDraggedFeeds(std::vector<FeedPtr> feeds) { m_dragDrop.setDraggedFeeds(std::move(feeds)); }

    [[nodiscard]] QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    [[nodiscard]] QModelIndex parent(const QModelIndex& child) const override;
    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] bool hasChildren(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

    [[nodiscard]] QStringList mimeTypes() const override;
    [[nodiscard]] QMimeData* mimeData(const QModelIndexList& indexes) const override;
    [[nodiscard]] Qt::DropActions supportedDragActions() const override;
    [[nodiscard]] Qt::DropActions supportedDropActions() const override;
    [[nodiscard]] bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                       const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

  signals:
    // A row the user should see open: the collections group when it comes back.
    void expandRequested(const QModelIndex& index);

  private:
    using Node = feedsoutline::Node;

    void feedsWillBeInserted(const FeedGroupPtr& group, int first, int last) override;
    void feedsWereInserted(const FeedGroupPtr& group, int first, int last) override;
    void feedsWillBeRemoved(const FeedGroupPtr& group, int first, int last) override;
    void feedsWereRemoved(const FeedGroupPtr& group, int first, int last) override;
    void feedWillMove(const FeedGroupPtr& sourceGroup, int sourceRow, const FeedGroupPtr& destinationGroup,
                      int destinationRow) override;
    void feedDidMove(const FeedGroupPtr& sourceGroup, int sourceRow, const FeedGroupPtr& destinationGroup,
                     int destinationRow) override;
    void feedsWillBeReset() override;
    void feedsWereReset() override;
    void articleStatesDidChange(const std::vector<FeedItemPtr>& items) override;
    void articlesWereReplaced(const FeedItemPtr& item,
                              const std::vector<FeedItemArticlePtr>& newArticles) override;
    void feedWasEdited(const FeedPtr& feed) override;
    void collectionsWereReloaded() override;

    [[nodiscard]] Node* nodeAt(const QModelIndex& index) const;
    [[nodiscard]] QModelIndex indexOf(const Node* node) const;
    void beginFallbackReset();
    // The rows of `group`'s list when they can follow an announced change; none when
    // the outline does not show the list, or (after starting a reset) when it is behind.
    [[nodiscard]] Node* changingList(const FeedGroupPtr& group);
    // The rows the announced change ends in; none when a reset took its place (ended here).
    [[nodiscard]] Node* changedList(const FeedGroupPtr& group);
    void observeNotifications();
    void refreshNode(const Node* node);
    // Redraws the one row of `feed`, when shown.
    void refreshFeedRow(const FeedPtr& feed);
    // Redraws `node` and each group row around it, innermost first.
    void refreshChain(const Node* node);
    void refreshChain(const FeedPtr& feed);

    Environment m_environment;
    FeedsOutlineMirror m_mirror;
    FeedsOutlineRowData m_rowData;
    FeedsOutlineDragDrop m_dragDrop;
    // Set while an announced change that the rows could not follow resets them.
    bool m_isResetting = false;
    std::vector<platform::NotificationCenter::Observation> m_observations;
};
