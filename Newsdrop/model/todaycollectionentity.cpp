#include "model/todaycollectionentity.h"

#include <QCoreApplication>
#include <algorithm>

#include "model/feedsmanager.h"
#include "platform/mainqueue.h"

std::shared_ptr<TodayCollectionEntity> TodayCollectionEntity::make(const FeedsManager& feedsManager,
                                                                   Clock clock) {
    auto collection = std::make_shared<TodayCollectionEntity>(feedsManager, std::move(clock));
    collection->reload();
    return collection;
}

TodayCollectionEntity::TodayCollectionEntity(const FeedsManager& feedsManager, Clock clock)
    : CollectionEntity(QCoreApplication::translate("CollectionEntity", "Today"), false, {}),
      m_feedsManager(feedsManager), m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentDateTime)) {}

void TodayCollectionEntity::reload() {
    platform::assertMainThread();
    // The day's bounds are found once: converting every article's date to local
    // time reads the time zone again each time, and that was most of a reload.
    const QDate today = m_clock().toLocalTime().date();
    const qint64 dayStart = today.startOfDay().toMSecsSinceEpoch();
    const qint64 nextDayStart = today.addDays(1).startOfDay().toMSecsSinceEpoch();
    std::vector<FeedItemArticlePtr> articles;
    m_feedsManager.forEachArticle(ArticleStateFilter::any, [&](const FeedItemArticlePtr& article) {
        const QDateTime& date = article->entry()->dateUpdated();
        if (!date.isValid())
            return;
        const qint64 time = date.toMSecsSinceEpoch();
        if (time >= dayStart && time < nextDayStart)
            articles.push_back(article);
    });
    // A stable sort keeps articles of equal date in library order; a comparison that
    // is not a strict weak ordering would let std::sort read past the range.
    std::stable_sort(articles.begin(), articles.end(),
                     [](const FeedItemArticlePtr& a, const FeedItemArticlePtr& b) {
                         return a->entry()->dateUpdated() > b->entry()->dateUpdated();
                     });
    setEntities(std::move(articles));
}
