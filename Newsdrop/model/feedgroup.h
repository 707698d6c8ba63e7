#pragma once

#include <vector>

#include "model/feed.h"

namespace platform {
class KeyedUnarchiver;
}

// A named, ordered list of child nodes. The group owns its children; each child
// refers back to it weakly, so a child held elsewhere outlives the group with an
// empty parent.
class FeedGroup : public Feed {
  public:
    explicit FeedGroup(const QString& name);
    // A group around a list that stays where it is, the feeds' parents untouched:
    // a wrapper that only archives a list.
    FeedGroup(const QString& name, std::vector<FeedPtr> feeds);
    ~FeedGroup() override;

    [[nodiscard]] const std::vector<FeedPtr>& feeds() const { return m_feeds; }

    // For a tree that is not in the library yet (being built, decoded or imported);
    // FeedsManager edits the library's groups, so that its observers hear of it.
    // Inserts at `index` when it lies in 0...count, else appends; the feed's parent
    // becomes this group. The feed is not taken out of any other list, so inserting
    // a child twice leaves two entries.
    void insertChild(const FeedPtr& feed, qint64 index);
    // Removes the first entry that is this very object and clears its parent; a
    // feed that is no child is left untouched, parent included.
    void removeChild(const FeedPtr& feed);
    void removeAllChildren();

    [[nodiscard]] QStringList archiveClassNames() const override;
    // "groupName" and "groupList" (the children, each archived by its own class).
    void encodeWithArchiver(platform::KeyedArchiver& archiver) const override;
    // Never fails: a missing or mistyped name is empty, a missing or mistyped list
    // gives no children, and list elements that are no feed are skipped.
    [[nodiscard]] static std::shared_ptr<FeedGroup> fromArchive(platform::KeyedUnarchiver& unarchiver);

  private:
    std::vector<FeedPtr> m_feeds;
};

using FeedGroupPtr = std::shared_ptr<FeedGroup>;
