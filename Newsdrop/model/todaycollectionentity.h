#pragma once

#include <QDateTime>
#include <functional>
#include <vector>

#include "model/collectionentity.h"
#include "model/feeditem.h"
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
    // Takes the current articles of `items` in place of theirs; reloads when the
    // day has changed since the last reload.
    void update(const std::vector<FeedItemPtr>& items);

  private:
    struct Day {
        qint64 start = 0;
        qint64 nextStart = 0;
    };
    [[nodiscard]] Day today() const;
    void appendToday(const FeedItem& item, std::vector<FeedItemArticlePtr>& articles) const;

    const FeedsManager& m_feedsManager;
    Clock m_clock;
    Day m_day;
};
