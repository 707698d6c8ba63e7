/*
 * Moves library entries within the sidebar by drag and drop. canDrag starts a drag only when some
 * index is a feed row. validateDrop decides whether a target may take the feeds kept in
 * m_draggedFeeds, and acceptDrop moves each of them through FeedsManager::moveFeed, then redraws
 * the group rows whose member counts changed. The dragged feeds come from setDraggedFeeds, not
 * from the mime data, which only has to carry the outline's pasteboard type. Both checks and moves
 * read the live lists of the manager and its groups rather than the outline.
 */
#include "browser/feeds/feedsoutlinedragdrop.h"

#include <QMimeData>
#include <algorithm>

#include "browser/feeds/feedsoutlineviewdatacontroller.h"
#include "model/feedsmanager.h"
#include "platform/mainqueue.h"

namespace {

using CollectionGroupKind = FeedsOutlineViewDataController::CollectionGroupKind;
using CollectionItemKind = FeedsOutlineViewDataController::CollectionItemKind;

// Whether `feed` is still reachable from the library's top level: a feed removed
// while it was dragged, or one inside a removed group, must not come back by a drop.
bool isInLibrary(const FeedPtr& feed, const FeedsManager& manager) {
    // Walks up through the parents, checking at each step that the entry is still listed in its
    // parent's list, or in the manager's top list when it has no parent; a feed inside a group
    // that left the top level fails at the group's step.
    for (FeedPtr entry = feed; entry;) {
        const FeedGroupPtr group = entry->parent();
        const auto& list = group ? group->feeds() : manager.feeds();
        if (std::find(list.begin(), list.end(), entry) == list.end())
            return false;
        if (!group)
            return true;
        entry = group;
    }
    // Only a null `feed` reaches this line.
    return false;
}

// Null data, or data without the outline's pasteboard type, is never our drag.
bool isOurDrag(const QMimeData* data) {
    return data && data->hasFormat(FeedsOutlineViewDataController::pasteboardType);
}

} // namespace

FeedsOutlineDragDrop::FeedsOutlineDragDrop(Environment environment) : m_environment(std::move(environment)) {}

// No group stands for the library's top level.
const std::vector<FeedPtr>& FeedsOutlineDragDrop::liveList(const FeedGroupPtr& group) const {
    return group ? group->feeds() : m_environment.feedsManager.feeds();
}

bool FeedsOutlineDragDrop::canDrag(const QModelIndexList& indexes) const {
    const auto& outline = m_environment.outline;
    return std::any_of(indexes.begin(), indexes.end(),
                       [&](const QModelIndex& i) { return outline.feedAt(i); });
}

bool FeedsOutlineDragDrop::validateDrop(const QMimeData* data, const QModelIndex& parent, int row) const {
    if (!isOurDrag(data))
        return false;
    const auto& outline = m_environment.outline;
    // The "Feeds" heading takes drops; the collections heading does not.
    if (const auto groupKind = outline.collectionGroupKindAt(parent))
        return *groupKind == CollectionGroupKind::feeds;
    // A collection row takes a drop only when its kind is feeds.
    if (const auto itemKind = outline.collectionKindAt(parent))
        return *itemKind == CollectionItemKind::feeds;
    const FeedPtr target = outline.feedAt(parent);
    // No feed and no collection at `parent`.
    if (!target)
        return true; // the root level
    if (const auto group = std::dynamic_pointer_cast<FeedGroup>(target)) {
        // A group cannot go into itself or one of its own groups.
        for (const auto& dragged : m_draggedFeeds) {
            // Walks from the target group up through its ancestors; dragging group A onto its
            // subgroup B meets A on the way up (B, then A) and is refused.
            for (FeedPtr ancestor = group; ancestor; ancestor = ancestor->parent()) {
                if (ancestor == dragged)
                    return false;
            }
        }
        return true;
    }
    // Onto a feed that is not a group, only a drop between rows is accepted; a drop on the row
    // itself (-1) is refused.
    return row != -1;
}

bool FeedsOutlineDragDrop::acceptDrop(const QMimeData* data, const QModelIndex& parent, int row) {
    platform::assertMainThread();
    FeedsManager& manager = m_environment.feedsManager;
    const auto& redraw = m_environment.redrawGroupRow;
    const FeedGroupPtr targetGroup =
        std::dynamic_pointer_cast<FeedGroup>(m_environment.outline.feedAt(parent));
    bool moved = false;
    if (!m_draggedFeeds.empty() && isOurDrag(data)) {
        // Row -1 means after the last entry of the target's list.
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
            // Clamps to the list's length without the feed itself when it stays in the same list.
            newIndex = std::min(newIndex, remaining);
            // A refused move skips just this feed; the others are still tried.
            if (!manager.moveFeed(feed, sourceGroup, targetGroup, newIndex))
                continue;
            moved = true;
            // The groups on both sides count different members now.
            for (FeedGroupPtr group = feed->parent(); group; group = group->parent())
                redraw(group);
            for (FeedGroupPtr group = sourceGroup; group; group = group->parent())
                redraw(group);
            // The next dragged feed goes right after this one, so the dragged feeds keep their row
            // order.
            insertion = newIndex + 1;
        }
        // Also covers a null target, the "Feeds" row, which the loops above never reach.
        redraw(targetGroup);
    }
    // Runs whether or not anything moved, even for a drag that is not ours.
    if (m_environment.requestMenuUpdate)
        m_environment.requestMenuUpdate();
    return moved;
}
