#pragma once

#include <QModelIndex>
#include <functional>
#include <vector>

#include "model/feed.h"
#include "model/feedgroup.h"

class FeedsManager;
class FeedsOutlineViewDataController;
class QMimeData;

// The sidebar's drag source and drop target. A drag carries only an empty marker;
// the dragged feeds stay here. Main thread only.
class FeedsOutlineDragDrop {
  public:
    struct Environment {
        const FeedsOutlineViewDataController& outline;
        FeedsManager& feedsManager;
        // Redraws the row of `group` (none: the "Feeds" group row).
        std::function<void(const FeedGroupPtr& group)> redrawGroupRow;
        // Asks the status menu to rebuild (after a drop).
        std::function<void()> requestMenuUpdate;
    };

    explicit FeedsOutlineDragDrop(Environment environment);

    // The feeds of the drag in progress, in the order of their rows.
    [[nodiscard]] const std::vector<FeedPtr>& draggedFeeds() const { return m_draggedFeeds; }
    void setDraggedFeeds(std::vector<FeedPtr> feeds) { m_draggedFeeds = std::move(feeds); }

    // Whether some of `indexes` may start a drag: group rows and collections cannot.
    [[nodiscard]] bool canDrag(const QModelIndexList& indexes) const;
    // Whether a drop at `row` of `parent` (-1: on the row itself) may move the dragged feeds.
    [[nodiscard]] bool validateDrop(const QMimeData* data, const QModelIndex& parent, int row) const;
    // Moves the dragged feeds there; false when nothing could move. Always asks for a
    // menu update.
    bool acceptDrop(const QMimeData* data, const QModelIndex& parent, int row);

  private:
    [[nodiscard]] const std::vector<FeedPtr>& liveList(const FeedGroupPtr& group) const;

    Environment m_environment;
    std::vector<FeedPtr> m_draggedFeeds;
};
