#include "model/todaycollectionentity.h"

#include <QCoreApplication>
#include <algorithm>

#include "model/feedsmanager.h"
#include "platform/mainqueue.h"

namespace {

// Newest first; a stable sort keeps articles of equal date in the order given. A
// comparison that is not a strict weak ordering would let the sort read past the range.
void sortNewestFirst(std::vector<FeedItemArticlePtr>& articles) {
    std::stable_sort(articles.begin(), articles.end(),
                     [](const FeedItemArticlePtr& a, const FeedItemArticlePtr& b) {
                         return a->entry()->dateUpdated() > b->entry()->dateUpdated();
                     });
}

} // namespace

std::shared_ptr<TodayCollectionEntity> TodayCollectionEntity::make(const FeedsManager& feedsManager,
                                                                   Clock clock) {
    auto collection = std::make_shared<TodayCollectionEntity>(feedsManager, std::move(clock));
    collection->reload();
    return collection;
}

TodayCollectionEntity::TodayCollectionEntity(const FeedsManager& feedsManager, Clock clock)
    : CollectionEntity(QCoreApplication::translate("CollectionEntity", "Today"), false, {}),
      m_feedsManager(feedsManager),
      m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentDateTimeUtc)) {}

TodayCollectionEntity::Day TodayCollectionEntity::today() const {
    // The day's bounds are found once: converting every article's date to local
    // time reads the time zone again each time, and that was most of a reload.
    const QDate date = m_clock().toLocalTime().date();
    return {date.startOfDay().toMSecsSinceEpoch(), date.addDays(1).startOfDay().toMSecsSinceEpoch()};
}

void TodayCollectionEntity::appendToday(const FeedItem& item,
                                        std::vector<FeedItemArticlePtr>& articles) const {
    for (const auto& article : item.articles()) {
        if (!article->entry())
            continue;
        const QDateTime& date = article->entry()->dateUpdated();
        if (!date.isValid())
            continue;
        const qint64 time = date.toMSecsSinceEpoch();
        if (time >= m_day.start && time < m_day.nextStart)
            articles.push_back(article);
    }
}

void TodayCollectionEntity::reload() {
    platform::assertMainThread();
    m_day = today();
    std::vector<FeedItemArticlePtr> articles;
    for (const FeedItemPtr& item : FeedsManager::feedItems(m_feedsManager.feeds()))
        appendToday(*item, articles);
    sortNewestFirst(articles);
    setEntities(std::move(articles));
}

void TodayCollectionEntity::update(const std::vector<FeedItemPtr>& items) {
    platform::assertMainThread();
    // A refresh may update this many times a second: the clock is read in UTC, and the
    // time zone only when the day has passed.
    const qint64 now = m_clock().toMSecsSinceEpoch();
    if (now < m_day.start || now >= m_day.nextStart) {
        reload();
        return;
    }
    std::vector<FeedItemArticlePtr>& articles = mutableEntities();
    std::erase_if(articles, [&items](const FeedItemArticlePtr& article) {
        const FeedItemPtr owner = article->feedItem();
        return !owner || std::find(items.begin(), items.end(), owner) != items.end();
    });
    // Sorted apart and merged: among articles of equal date the ones already here
    // stay first, so only a reload puts them in library order again.
    std::vector<FeedItemArticlePtr> added;
    for (const FeedItemPtr& item : items)
        appendToday(*item, added);
    sortNewestFirst(added);
    const auto middle = qsizetype(articles.size());
    articles.insert(articles.end(), std::make_move_iterator(added.begin()),
                    std::make_move_iterator(added.end()));
    std::inplace_merge(articles.begin(), articles.begin() + middle, articles.end(),
                       [](const FeedItemArticlePtr& a, const FeedItemArticlePtr& b) {
                           return a->entry()->dateUpdated() > b->entry()->dateUpdated();
                       });
}
