/*
 * Caps how deep groups nest in a tree about to join the library. flattenGroupsNestedDeeperThan
 * walks down from the top-level groups, counting levels, until a group stands at level `levels`.
 * There, every inner group is replaced by its subscriptions and separators, collected by
 * entriesWithoutGroups, and counted as dropped. Both walks use their own stacks instead of
 * recursion.
 */
#include "model/groupnesting.h"

#include <utility>

#include "model/feedgroup.h"

namespace model {

namespace {

FeedGroup* asGroup(const FeedPtr& feed) {
    return feed && feed->kind() == Feed::Kind::group ? static_cast<FeedGroup*>(feed.get()) : nullptr;
}

// The subscriptions and separators inside `group`, at any depth, in walk order. No
// recursion: an imported tree may be as deep as its file.
std::vector<FeedPtr> entriesWithoutGroups(const FeedGroup& group, int& droppedGroups) {
    std::vector<FeedPtr> entries;
    std::vector<std::pair<const FeedGroup*, std::size_t>> stack{{&group, 0}};
    while (!stack.empty()) {
        // Taken anew on every pass, since pushing can move the stack's elements.
        auto& [current, next] = stack.back();
        if (next == current->feeds().size()) {
            stack.pop_back();
            continue;
        }
        const FeedPtr& child = current->feeds()[next++];
        if (const FeedGroup* inner = asGroup(child)) {
            ++droppedGroups;
            stack.emplace_back(inner, 0);
        } else {
            entries.push_back(child);
        }
    }
    return entries;
}

} // namespace

int flattenGroupsNestedDeeperThan(const std::vector<FeedPtr>& feeds, int levels) {
    int droppedGroups = 0;
    std::vector<std::pair<FeedGroup*, int>> groups; // with their level
    for (const FeedPtr& feed : feeds) {
        if (FeedGroup* group = asGroup(feed))
            groups.emplace_back(group, 1);
    }
    while (!groups.empty()) {
        const auto [group, level] = groups.back();
        groups.pop_back();
        // Top-level groups are never dropped, even for levels below 1. With levels 2 and A holding
        // B holding C holding x: B is reached at level 2, C is dropped, B's children become [x],
        // and the count is 1.
        if (level < levels) {
            for (const FeedPtr& child : group->feeds()) {
                if (FeedGroup* inner = asGroup(child))
                    groups.emplace_back(inner, level + 1);
            }
            continue;
        }
        std::vector<FeedPtr> kept;
        bool hasInnerGroups = false;
        for (const FeedPtr& child : group->feeds()) {
            if (const FeedGroup* inner = asGroup(child)) {
                hasInnerGroups = true;
                ++droppedGroups;
                for (FeedPtr& entry : entriesWithoutGroups(*inner, droppedGroups))
                    kept.push_back(std::move(entry));
            } else {
                kept.push_back(child);
            }
        }
        // A group with no inner group keeps its children untouched.
        if (!hasInnerGroups)
            continue;
        group->removeAllChildren();
        for (const FeedPtr& entry : kept)
            group->insertChild(entry, static_cast<qint64>(group->feeds().size()));
    }
    return droppedGroups;
}

} // namespace model
