#pragma once

#include <utility>
#include <vector>

#include "model/collectionentity.h"
#include "model/feeditem.h"
#include "model/feeditemarticle.h"

class FeedsManager;

// Every unread article of the library, in library order.
class UnreadArticlesCollectionEntity : public CollectionEntity<FeedItemArticle> {
  public:
    // Made filled.
    [[nodiscard]] static std::shared_ptr<UnreadArticlesCollectionEntity>
    make(const FeedsManager& feedsManager);
    explicit UnreadArticlesCollectionEntity(const FeedsManager& feedsManager);

    void reload() override;
    // Puts the current unread articles of `items` where theirs stand, leaving the
    // rest as it is. False, and nothing changes, when one of them was not in the
    // library at the last reload.
    bool update(const std::vector<FeedItemPtr>& items);

  private:
    const FeedsManager& m_feedsManager;
    // The library's subscriptions at the last reload, in order, with how many of
    // the entities are theirs.
    std::vector<std::pair<const FeedItem*, size_t>> m_segments;
};
