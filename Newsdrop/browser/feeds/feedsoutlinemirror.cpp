/*
 * Keeps a tree of Nodes that mirrors the library for the sidebar: under the root, an optional
 * collections group comes first and the feeds group last, holding one node per library entry in
 * library order. m_nodes maps each Feed pointer to its node; makeFeedNode registers entries and
 * forget removes them. insertFeeds, removeFeeds and moveFeed apply single changes to the tree,
 * reading new entries from the manager's live lists, and missingRow checks whether a change fits.
 * rebuildCollections must run first, since the root starts without children.
 */
#include "browser/feeds/feedsoutlinemirror.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "model/feedsmanager.h"
#include "model/preferencekeys.h"
#include "platform/userdefaults.h"

namespace feedsoutline {

// Linear search of the parent's children; -1 when this node is not among them. `parent` must be
// set.
int Node::row() const {
    const auto& siblings = parent->children;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this)
            return static_cast<int>(i);
    }
    return -1;
}

// True only when the lengths match and each child refers to the same entry, in the same order.
bool Node::mirrors(const std::vector<FeedPtr>& feeds) const {
    return std::equal(children.begin(), children.end(), feeds.begin(), feeds.end(),
                      [](const auto& node, const FeedPtr& entry) { return node->feed == entry; });
}

// One switch per collection, read from the preferences.
CollectionSwitches collectionSwitches(const platform::UserDefaults& defaults) {
    return {
        {CollectionItemKind::today, defaults.boolForKey(preferencekeys::showTodayCollectionInFeedsBrowser)},
        {CollectionItemKind::unread, defaults.boolForKey(preferencekeys::showUnreadCollectionInFeedsBrowser)},
        {CollectionItemKind::saved,
         defaults.boolForKey(preferencekeys::showSavedArticlesCollectionInFeedsBrowser)}};
}

} // namespace feedsoutline

using feedsoutline::CollectionGroupKind;
using Node = FeedsOutlineMirror::Node;

FeedsOutlineMirror::FeedsOutlineMirror(const FeedsManager& feedsManager)
    : m_feedsManager(feedsManager), m_root(std::make_unique<Node>()) {}

Node* FeedsOutlineMirror::feedsGroupNode() const {
    // Requires the root to have children, as rebuildCollections leaves it.
    return m_root->children.back().get();
}

Node* FeedsOutlineMirror::collectionsGroupNode() const {
    Node* first = m_root->children.front().get();
    // There is no collections group when every switch is off.
    return first->groupKind == CollectionGroupKind::collections ? first : nullptr;
}

// A null group stands for the top-level list under the "Feeds" row.
Node* FeedsOutlineMirror::listNode(const FeedGroupPtr& group) const {
    return group ? nodeFor(group.get()) : feedsGroupNode();
}

Node* FeedsOutlineMirror::nodeFor(const Feed* feed) const {
    const auto found = m_nodes.find(feed);
    return found == m_nodes.end() ? nullptr : found->second;
}

// Checks every mirrored node that is a FeedItem and returns the first whose articles hold
// `article`; null when none does.
FeedItemPtr FeedsOutlineMirror::shownItemWithArticle(const void* article) const {
    for (const auto& [key, node] : m_nodes) {
        auto item = std::dynamic_pointer_cast<FeedItem>(node->feed);
        if (!item)
            continue;
        const auto& articles = item->articles();
        if (std::any_of(articles.begin(), articles.end(),
                        [&](const FeedItemArticlePtr& a) { return a.get() == article; }))
            return item;
    }
    return nullptr;
}

// Searches the library itself, depth first and by identity, so it finds entries the mirror has no
// node for; std::function lets the lambda call itself.
FeedPtr FeedsOutlineMirror::libraryFeed(const void* object) const {
    std::function<FeedPtr(const std::vector<FeedPtr>&)> find = [&](const std::vector<FeedPtr>& list) {
        for (const auto& feed : list) {
            if (feed.get() == object)
                return feed;
            if (const auto group = std::dynamic_pointer_cast<FeedGroup>(feed)) {
                if (FeedPtr found = find(group->feeds()))
                    return found;
            }
        }
        return FeedPtr();
    };
    return find(m_feedsManager.feeds());
}

const std::vector<FeedPtr>& FeedsOutlineMirror::liveList(const FeedGroupPtr& group) const {
    return group ? group->feeds() : m_feedsManager.feeds();
}

std::unique_ptr<Node> FeedsOutlineMirror::makeCollectionItem(feedsoutline::CollectionItemKind kind,
                                                             Node* parent) {
    auto item = std::make_unique<Node>();
    item->type = Node::Type::collection;
    item->itemKind = kind;
    item->parent = parent;
    return item;
}

std::unique_ptr<Node>
FeedsOutlineMirror::makeCollectionsGroup(const feedsoutline::CollectionSwitches& switches, Node* root) {
    auto group = std::make_unique<Node>();
    group->type = Node::Type::collectionGroup;
    group->groupKind = CollectionGroupKind::collections;
    group->parent = root;
    // Only switches that are on get an item, so the group may come out empty.
    for (const auto& [kind, isOn] : switches) {
        if (isOn)
            group->children.push_back(makeCollectionItem(kind, group.get()));
    }
    return group;
}

void FeedsOutlineMirror::rebuildCollections(const feedsoutline::CollectionSwitches& switches) {
    std::unique_ptr<Node> feedsGroup;
    // The feeds group is taken out whole, so its subtree and the node pointers in m_nodes survive
    // the rebuild.
    for (auto& child : m_root->children) {
        if (child->groupKind == CollectionGroupKind::feeds)
            feedsGroup = std::move(child);
    }
    m_root->children.clear();
    auto collections = makeCollectionsGroup(switches, m_root.get());
    // An empty collections group is dropped, and collectionsGroupNode then returns null.
    if (!collections->children.empty())
        m_root->children.push_back(std::move(collections));
    // Only on the first call is there no feeds group yet.
    if (!feedsGroup) {
        feedsGroup = std::make_unique<Node>();
        feedsGroup->type = Node::Type::collectionGroup;
        feedsGroup->groupKind = CollectionGroupKind::feeds;
        feedsGroup->parent = m_root.get();
    }
    m_root->children.push_back(std::move(feedsGroup));
}

void FeedsOutlineMirror::fillFeedsGroup() {
    Node* feeds = feedsGroupNode();
    feeds->children.clear();
    // The old nodes are destroyed by the clear above, so every mapping to them goes too.
    m_nodes.clear();
    for (const auto& feed : m_feedsManager.feeds())
        feeds->children.push_back(makeFeedNode(feed, feeds));
}

std::unique_ptr<Node> FeedsOutlineMirror::makeFeedNode(const FeedPtr& feed, Node* parent) {
    auto node = std::make_unique<Node>();
    node->type = Node::Type::feed;
    node->feed = feed;
    node->parent = parent;
    // A node is registered before its children; a repeated feed pointer replaces the earlier
    // mapping.
    m_nodes[feed.get()] = node.get();
    if (const auto group = std::dynamic_pointer_cast<FeedGroup>(feed)) {
        for (const auto& child : group->feeds())
            node->children.push_back(makeFeedNode(child, node.get()));
    }
    return node;
}

void FeedsOutlineMirror::forget(const Node& node) {
    if (node.feed) {
        const auto found = m_nodes.find(node.feed.get());
        // Erases only a mapping to this very node, so dropping an old node cannot unregister a
        // newer node made for the same feed.
        if (found != m_nodes.end() && found->second == &node)
            m_nodes.erase(found);
    }
    for (const auto& child : node.children)
        forget(*child);
}

// Rows `first` through `last` inclusive, which the live list must already hold: first 2, last 3
// makes two nodes placed at rows 2 and 3.
void FeedsOutlineMirror::insertFeeds(Node& list, const FeedGroupPtr& group, int first, int last) {
    const auto& live = liveList(group);
    std::vector<std::unique_ptr<Node>> added;
    for (int row = first; row <= last; ++row)
        added.push_back(makeFeedNode(live[static_cast<size_t>(row)], &list));
    list.children.insert(list.children.begin() + first, std::make_move_iterator(added.begin()),
                         std::make_move_iterator(added.end()));
}

int FeedsOutlineMirror::missingRow(const Node& list, const FeedGroupPtr& group, const FeedPtr& feed) const {
    // A copy, since the feed is erased from it below.
    std::vector<FeedPtr> others = liveList(group);
    const auto found = std::find(others.begin(), others.end(), feed);
    if (found == others.end())
        return -1;
    const int row = static_cast<int>(found - others.begin());
    others.erase(found);
    // The row is returned only when the mirror equals the live list without `feed`: live [a,b,c],
    // mirror [a,c] and feed b give row 1.
    return list.mirrors(others) ? row : -1;
}

void FeedsOutlineMirror::insertFeed(Node& list, int row, const FeedPtr& feed) {
    list.children.insert(list.children.begin() + row, makeFeedNode(feed, &list));
}

void FeedsOutlineMirror::removeFeeds(Node& list, int first, int last) {
    const auto begin = list.children.begin() + first;
    const auto end = list.children.begin() + last + 1;
    // Unregisters the nodes before erase destroys them; the range is inclusive.
    for (auto it = begin; it != end; ++it)
        forget(**it);
    list.children.erase(begin, end);
}

void FeedsOutlineMirror::moveFeed(Node& source, int sourceRow, Node& destination, int destinationRow) {
    std::unique_ptr<Node> moved = std::move(source.children[static_cast<size_t>(sourceRow)]);
    source.children.erase(source.children.begin() + sourceRow);
    // `destinationRow` counts rows from before the removal: in one list, source row 1 and
    // destination row 4 insert at row 3.
    const int row =
        &source == &destination && destinationRow > sourceRow ? destinationRow - 1 : destinationRow;
    moved->parent = &destination;
    destination.children.insert(destination.children.begin() + row, std::move(moved));
}
