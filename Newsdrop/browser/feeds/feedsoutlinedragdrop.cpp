#include <QMimeData>
#include <algorithm>

#include "browser/feeds/feedsoutlineviewdatacontroller.h"
#include "model/feedsmanager.h"
#include "platform/mainqueue.h"

// The drag source and the drop target of the sidebar's data controller. A drag
// carries only an empty marker; the dragged feeds stay in draggedFeeds().

namespace {

// Whether `feed` is still reachable from the library's top level: a feed removed
// while it was dragged, or one inside a removed group, must not come back by a drop.
bool isInLibrary(const FeedPtr& feed, const FeedsManager& manager) {
    for (FeedPtr entry = feed; entry;) {
        const FeedGroupPtr group = entry->parent();
        const auto& list = group ? group->feeds() : manager.feeds();
        if (std::find(list.begin(), list.end(), entry) == list.end())
            return false;
        if (!group)
            return true;
        entry = group;
    }
    return false;
}

} // namespace

QStringList FeedsOutlineViewDataController::mimeTypes() const {
    return {pasteboardType};
}

QMimeData* FeedsOutlineViewDataController::mimeData(const QModelIndexList& indexes) const {
    // Group rows and collections cannot be dragged.
    if (std::none_of(indexes.begin(), indexes.end(), [this](const QModelIndex& i) { return feedAt(i); }))
        return nullptr;
    auto* data = new QMimeData;
    data->setData(pasteboardType, QByteArray());
    return data;
}

Qt::DropActions FeedsOutlineViewDataController::supportedDragActions() const {
    return Qt::MoveAction;
}

Qt::DropActions FeedsOutlineViewDataController::supportedDropActions() const {
    return Qt::MoveAction;
}

bool FeedsOutlineViewDataController::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                                     int column, const QModelIndex& parent) const {
    (void)column;
    if (!data || !data->hasFormat(pasteboardType) || action != Qt::MoveAction)
        return false;
    return validateDrop(parent, row);
}

bool FeedsOutlineViewDataController::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                                  int column, const QModelIndex& parent) {
    (void)action;
    (void)column;
    return acceptDrop(data, parent, row);
}

bool FeedsOutlineViewDataController::validateDrop(const QModelIndex& parent, int row) const {
    if (const auto groupKind = collectionGroupKindAt(parent))
        return *groupKind == CollectionGroupKind::feeds;
    if (const auto itemKind = collectionKindAt(parent))
        return *itemKind == CollectionItemKind::feeds;
    const FeedPtr target = feedAt(parent);
    if (!target)
        return true; // the root level
    if (const auto group = std::dynamic_pointer_cast<FeedGroup>(target)) {
        // A group cannot go into itself or one of its own groups.
        for (const auto& dragged : m_draggedFeeds) {
            for (FeedPtr ancestor = group; ancestor; ancestor = ancestor->parent()) {
                if (ancestor == dragged)
                    return false;
            }
        }
        return true;
    }
    return row != -1;
}

bool FeedsOutlineViewDataController::acceptDrop(const QMimeData* data, const QModelIndex& parent, int row) {
    platform::assertMainThread();
    FeedsManager& manager = m_environment.feedsManager;
    const FeedGroupPtr targetGroup = std::dynamic_pointer_cast<FeedGroup>(feedAt(parent));
    bool moved = false;
    if (!m_draggedFeeds.empty() && data && data->hasFormat(pasteboardType)) {
        qint64 insertion = row >= 0 ? row : static_cast<qint64>(liveList(targetGroup).size());
        // A copy: a move must not change the list it walks.
        const std::vector<FeedPtr> dragged = m_draggedFeeds;
        for (const auto& feed : dragged) {
            if (!isInLibrary(feed, manager))
                continue;
            const FeedGroupPtr sourceGroup = feed->parent();
            const auto& source = liveList(sourceGroup);
            const auto oldIndex =
                static_cast<qint64>(std::find(source.begin(), source.end(), feed) - source.begin());
            const bool sameList = sourceGroup == targetGroup;
            // The feed's own removal shifts the later entries up.
            qint64 newIndex = sameList && oldIndex < insertion ? insertion - 1 : insertion;
            const auto remaining = static_cast<qint64>(liveList(targetGroup).size()) - (sameList ? 1 : 0);
            newIndex = std::min(newIndex, remaining);
            if (!manager.moveFeed(feed, sourceGroup, targetGroup, newIndex))
                continue;
            moved = true;
            // The groups on both sides count different members now.
            for (FeedGroupPtr group = feed->parent(); group; group = group->parent())
                refreshFeedRow(group);
            for (FeedGroupPtr group = sourceGroup; group; group = group->parent())
                refreshFeedRow(group);
            insertion = newIndex + 1;
        }
        if (targetGroup)
            refreshFeedRow(targetGroup);
        else
            refreshNode(feedsGroupNode());
    }
    if (m_environment.requestMenuUpdate)
        m_environment.requestMenuUpdate();
    return moved;
}
