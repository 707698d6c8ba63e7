#pragma once

#include <memory>

class FeedGroup;

// Told by FeedsManager before and after each change of the library tree, in the
// terms of QAbstractItemModel's begin/end pairs. A group is the list's owner; none
// is the top level. Rows are positions in that list, `last` included. Each "will"
// call is followed by its "did" call with the same arguments, with no other change
// in between. Main thread only.
class FeedTreeObserver {
  public:
    virtual ~FeedTreeObserver() = default;

    // Rows first...last appear; before the insertion they are not there yet.
    virtual void feedsWillBeInserted(const std::shared_ptr<FeedGroup>& group, int first, int last) = 0;
    virtual void feedsWereInserted(const std::shared_ptr<FeedGroup>& group, int first, int last) = 0;
    // Rows first...last go away.
    virtual void feedsWillBeRemoved(const std::shared_ptr<FeedGroup>& group, int first, int last) = 0;
    virtual void feedsWereRemoved(const std::shared_ptr<FeedGroup>& group, int first, int last) = 0;
    // One row moves. `destinationRow` counts in the destination list as it stands
    // before the move, so within one list a move down names the row after the one
    // it lands on.
    virtual void feedWillMove(const std::shared_ptr<FeedGroup>& sourceGroup, int sourceRow,
                              const std::shared_ptr<FeedGroup>& destinationGroup, int destinationRow) = 0;
    virtual void feedDidMove(const std::shared_ptr<FeedGroup>& sourceGroup, int sourceRow,
                             const std::shared_ptr<FeedGroup>& destinationGroup, int destinationRow) = 0;
    // The whole top level is replaced.
    virtual void feedsWillBeReset() = 0;
    virtual void feedsWereReset() = 0;
};
