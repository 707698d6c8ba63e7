#pragma once

#include <memory>
#include <vector>

#include "model/feeditemarticle.h"

class Feed;
class FeedGroup;
class FeedItem;

// Told by FeedsManager of every change of the library: the tree's shape, in the
// terms of QAbstractItemModel's begin/end pairs, and what changed inside it. A group
// is the list's owner; none is the top level. Rows are positions in that list, `last`
// included. Each "will" call is followed by its "did" call with the same arguments,
// with no other change in between. Every announcement names what it touched, so a
// listener can do work in proportion to the change. Everything but
// collectionsWereReloaded() changes what the library files hold. Every call does
// nothing unless overridden. Main thread only.
class FeedTreeObserver {
  public:
    virtual ~FeedTreeObserver() = default;

    // Rows first...last appear; before the insertion they are not there yet.
    virtual void feedsWillBeInserted(const std::shared_ptr<FeedGroup>& group, int first, int last) {
        (void)group, (void)first, (void)last;
    }
    virtual void feedsWereInserted(const std::shared_ptr<FeedGroup>& group, int first, int last) {
        (void)group, (void)first, (void)last;
    }
    // Rows first...last go away.
    virtual void feedsWillBeRemoved(const std::shared_ptr<FeedGroup>& group, int first, int last) {
        (void)group, (void)first, (void)last;
    }
    virtual void feedsWereRemoved(const std::shared_ptr<FeedGroup>& group, int first, int last) {
        (void)group, (void)first, (void)last;
    }
    // One row moves. `destinationRow` counts in the destination list as it stands
    // before the move, so within one list a move down names the row after the one
    // it lands on.
    virtual void feedWillMove(const std::shared_ptr<FeedGroup>& sourceGroup, int sourceRow,
                              const std::shared_ptr<FeedGroup>& destinationGroup, int destinationRow) {
        (void)sourceGroup, (void)sourceRow, (void)destinationGroup, (void)destinationRow;
    }
    virtual void feedDidMove(const std::shared_ptr<FeedGroup>& sourceGroup, int sourceRow,
                             const std::shared_ptr<FeedGroup>& destinationGroup, int destinationRow) {
        (void)sourceGroup, (void)sourceRow, (void)destinationGroup, (void)destinationRow;
    }
    // The whole top level is replaced.
    virtual void feedsWillBeReset() {}
    virtual void feedsWereReset() {}

    // Current articles of `items` turned read or unread (each subscription once, in
    // walk order; never empty). Their remembered states changed with them.
    virtual void articleStatesDidChange(const std::vector<std::shared_ptr<FeedItem>>& items) { (void)items; }
    // A finished parse replaced the articles of `item`, a subscription of the library;
    // `newArticles` are those it had not seen before (maybe none).
    virtual void articlesWereReplaced(const std::shared_ptr<FeedItem>& item,
                                      const std::vector<FeedItemArticlePtr>& newArticles) {
        (void)item;
        (void)newArticles;
    }
    // An entry's own fields changed in place: a name, a subscription's rate or icon.
    virtual void feedWasEdited(const std::shared_ptr<Feed>& feed) { (void)feed; }
    // The shown collections were read again (CollectionEntityManager::updateCollections).
    virtual void collectionsWereReloaded() {}
};
