#pragma once

#include "model/collectionentity.h"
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

  private:
    const FeedsManager& m_feedsManager;
};
