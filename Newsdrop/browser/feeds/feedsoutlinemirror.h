#pragma once

#include <Qt>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/feed.h"
#include "model/feedgroup.h"
#include "model/feeditem.h"

class FeedsManager;

namespace platform {
class UserDefaults;
}

namespace feedsoutline {

enum class CollectionGroupKind { collections, feeds };
enum class CollectionItemKind { today, unread, saved, separator, feeds };
enum class RowKind { collectionGroup, collection, separator, feed };
enum Role {
    RowKindRole = Qt::UserRole + 1, // a RowKind
    CounterRole,                    // the count as shown: "" for none
};

// One row of the sidebar.
struct Node {
    enum class Type { root, collectionGroup, collection, feed };
    Type type = Type::root;
    Node* parent = nullptr;
    CollectionGroupKind groupKind = CollectionGroupKind::feeds;
    CollectionItemKind itemKind = CollectionItemKind::today;
    // Held strongly, so a row whose feed left the library unannounced still paints.
    FeedPtr feed;
    std::vector<std::unique_ptr<Node>> children;
    // The unread count as last shown; -1 until a row refresh asks for it again.
    mutable int unread = -1;

    [[nodiscard]] int row() const;
    // Whether this node still lists exactly `feeds`, in order.
    [[nodiscard]] bool mirrors(const std::vector<FeedPtr>& feeds) const;
};

// The collection kinds in row order, each with whether its preference shows it.
using CollectionSwitches = std::vector<std::pair<CollectionItemKind, bool>>;
[[nodiscard]] CollectionSwitches collectionSwitches(const platform::UserDefaults& defaults);

} // namespace feedsoutline

// The sidebar's rows as the item model last reported them: a "Collections" group
// (when any collection is on) and a "Feeds" group holding the library tree. It only
// changes the rows it is told to; the item model decides when, between its begin and
// end calls. Main thread only.
class FeedsOutlineMirror {
  public:
    using Node = feedsoutline::Node;

    explicit FeedsOutlineMirror(const FeedsManager& feedsManager);

    [[nodiscard]] Node* root() const { return m_root.get(); }
    [[nodiscard]] Node* feedsGroupNode() const;
    [[nodiscard]] Node* collectionsGroupNode() const;
    // The rows of `group`'s list (none: the top level); none when not shown.
    [[nodiscard]] Node* listNode(const FeedGroupPtr& group) const;
    [[nodiscard]] Node* nodeFor(const Feed* feed) const;
    [[nodiscard]] const std::unordered_map<const Feed*, Node*>& feedNodes() const { return m_nodes; }
    // The shown subscription that holds `article`, when any.
    [[nodiscard]] FeedItemPtr shownItemWithArticle(const void* article) const;
    // The library's entry at `object`, at any depth, whether shown or not.
    [[nodiscard]] FeedPtr libraryFeed(const void* object) const;
    // The library's own list the rows of `group` mirror.
    [[nodiscard]] const std::vector<FeedPtr>& liveList(const FeedGroupPtr& group) const;

    // Builds the collections group anew; the feeds group keeps its rows.
    void rebuildCollections(const feedsoutline::CollectionSwitches& switches);
    [[nodiscard]] static std::unique_ptr<Node>
    makeCollectionsGroup(const feedsoutline::CollectionSwitches& switches, Node* root);
    [[nodiscard]] static std::unique_ptr<Node> makeCollectionItem(feedsoutline::CollectionItemKind kind,
                                                                  Node* parent);
    // Reads the library's tree again into the feeds group.
    void fillFeedsGroup();
    // Rows `first`..`last` of `list`, read from the library's list of `group`.
    void insertFeeds(Node& list, const FeedGroupPtr& group, int first, int last);
    // The row `feed` would take in `list`, when the rows lack exactly that entry of
    // `group`'s list; -1 otherwise (any other difference waits for the next reload).
    [[nodiscard]] int missingRow(const Node& list, const FeedGroupPtr& group, const FeedPtr& feed) const;
    // Adds the one row of `feed` at `row` of `list`.
    void insertFeed(Node& list, int row, const FeedPtr& feed);
    void removeFeeds(Node& list, int first, int last);
    void moveFeed(Node& source, int sourceRow, Node& destination, int destinationRow);

  private:
    [[nodiscard]] std::unique_ptr<Node> makeFeedNode(const FeedPtr& feed, Node* parent);
    void forget(const Node& node);

    const FeedsManager& m_feedsManager;
    std::unique_ptr<Node> m_root;
    std::unordered_map<const Feed*, Node*> m_nodes;
};
