#pragma once

#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "VellumParser/vellumsessionerror.h"
#include "model/feeditemarticle.h"

class FeedItem;

// Why a subscription failed: the transfer's own error after a connection failure,
// or the session's error for every other failure.
using FeedItemFailure = std::variant<VellumSessionError::Underlying, VellumSessionError>;

// Receives what a subscription reports. Held weakly by the subscription (a
// std::weak_ptr, so the receiver must live in a std::shared_ptr). Every call comes
// on the main thread.
class FeedItemDelegate {
  public:
    virtual ~FeedItemDelegate() = default;

    // After every successful parse; `newArticles` holds the articles not seen before
    // and may be empty.
    virtual void feedItemDidFinishParsing(const std::shared_ptr<FeedItem>& item,
                                          const std::vector<FeedItemArticlePtr>& newArticles) = 0;
    // The address was a web page naming no feed or several. The items have no
    // delegate and no timer; the receiver decides what becomes of them.
    virtual void feedItemDidDiscoverFeedItems(const std::shared_ptr<FeedItem>& item,
                                              const std::vector<std::shared_ptr<FeedItem>>& feedItems) = 0;
    // A fetch or parse failed and no cached text could stand in.
    virtual void feedItemDidFail(const std::shared_ptr<FeedItem>& item,
                                 const std::optional<FeedItemFailure>& error) = 0;
    // The icon arrived. Optional.
    virtual void feedItemHasImageData(const std::shared_ptr<FeedItem>& item) { (void)item; }
};
