#pragma once

#include <QDateTime>
#include <functional>

#include "model/collectionentity.h"
#include "model/feeditemarticle.h"

class FeedsManager;

// The library's articles updated on the current day (user's time zone), newest first.
class TodayCollectionEntity : public CollectionEntity<FeedItemArticle> {
  public:
    using Clock = std::function<QDateTime()>;

    // Made filled. `clock` gives "now" (none: the system clock).
    [[nodiscard]] static std::shared_ptr<TodayCollectionEntity> make(const FeedsManager& feedsManager,
                                                                     Clock clock = {});
    TodayCollectionEntity(const FeedsManager& feedsManager, Clock clock);

    void reload() override;

  private:
    const FeedsManager& m_feedsManager;
    Clock m_clock;
};
