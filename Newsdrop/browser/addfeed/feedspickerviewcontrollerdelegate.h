#pragma once

#include <memory>
#include <vector>

class FeedItem;

// Receives the feeds chosen in the feeds picker: the ticked ones on OK, none on Cancel.
class FeedsPickerViewControllerDelegate {
  public:
    virtual ~FeedsPickerViewControllerDelegate() = default;
    virtual void addFeedItems(const std::vector<std::shared_ptr<FeedItem>>& feedItems) = 0;
};
