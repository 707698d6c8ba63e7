#include "model/feedsmanager.h"

#include <algorithm>

#include "model/defaultfeeditemdelegate.h"
#include "model/feedurl.h"

namespace {

FeedItemPtr asItem(const FeedPtr& feed) {
    return feed && feed->kind() == Feed::Kind::item ? std::dynamic_pointer_cast<FeedItem>(feed) : nullptr;
}

FeedGroupPtr asGroup(const FeedPtr& feed) {
    return feed && feed->kind() == Feed::Kind::group ? std::dynamic_pointer_cast<FeedGroup>(feed) : nullptr;
}

void collectItems(const std::vector<FeedPtr>& feeds, std::vector<FeedItemPtr>& items) {
    for (const auto& feed : feeds) {
        if (auto item = asItem(feed))
            items.push_back(std::move(item));
        else if (const auto group = asGroup(feed))
            collectItems(group->feeds(), items);
    }
}

FeedItemPtr lastItemWithUrl(const std::vector<FeedPtr>& feeds, const QString& urlText) {
    FeedItemPtr result;
    for (const auto& feed : feeds) {
        if (const auto group = asGroup(feed)) {
            if (auto found = lastItemWithUrl(group->feeds(), urlText))
                result = std::move(found);
        } else if (auto item = asItem(feed)) {
            if (model::canonicalUrlText(item->vellumSession().url()) == urlText)
                result = std::move(item);
        }
    }
    return result;
}

void appendArticles(const FeedPtr& feed, ArticleStateFilter filter, std::vector<FeedItemArticlePtr>& result) {
    if (const auto item = asItem(feed)) {
        // The same selection as articlesWithState, without a list per subscription.
        const auto& articles = item->articles();
        if (filter == ArticleStateFilter::any) {
            result.insert(result.end(), articles.begin(), articles.end());
            return;
        }
        for (const auto& article : articles) {
            if (article->entry() && model::matches(filter, article->entry()->state()))
                result.push_back(article);
        }
    } else if (const auto group = asGroup(feed)) {
        for (const auto& child : group->feeds())
            appendArticles(child, filter, result);
    }
}

} // namespace

std::vector<FeedItemPtr> FeedsManager::feedItems(const std::vector<FeedPtr>& feeds) {
    std::vector<FeedItemPtr> items;
    collectItems(feeds, items);
    return items;
}

void FeedsManager::assignDelegates(const std::vector<FeedPtr>& feeds) {
    for (const auto& item : feedItems(feeds))
        item->setDelegate(defaultFeedItemDelegate());
}

void FeedsManager::insertFeed(const FeedPtr& feed, qint64 index, const FeedGroupPtr& group) {
    if (!feed)
        return;
    if (const auto item = asItem(feed))
        item->setDelegate(defaultFeedItemDelegate());
    if (group) {
        group->insertChild(feed, index);
        return;
    }
    const auto count = static_cast<qint64>(m_feeds.size());
    if (index >= 0 && index <= count)
        m_feeds.insert(m_feeds.begin() + index, feed);
    else
        m_feeds.push_back(feed);
}

void FeedsManager::removeFeed(const FeedPtr& feed, const FeedGroupPtr& group) {
    if (const auto item = asItem(feed)) {
        item->setDelegate({});
        item->invalidateTimer();
    }
    if (group) {
        group->removeChild(feed);
        return;
    }
    const auto found = std::find(m_feeds.begin(), m_feeds.end(), feed);
    if (found != m_feeds.end())
        m_feeds.erase(found);
}

void FeedsManager::deleteFeed(const FeedPtr& feed, const FeedGroupPtr& group) {
    removeFeed(feed, group);
    stopSubscriptions({feed});
}

void FeedsManager::stopSubscriptions(const std::vector<FeedPtr>& feeds) {
    for (const auto& item : feedItems(feeds)) {
        item->setDelegate({});
        item->invalidateTimer();
    }
}

FeedItemPtr FeedsManager::feedItemWithURL(const QUrl& url, const FeedGroupPtr& group) const {
    return lastItemWithUrl(group ? group->feeds() : m_feeds, model::canonicalUrlText(url));
}

std::vector<FeedItemArticlePtr> FeedsManager::articles(ArticleStateFilter filter, const FeedPtr& feed) const {
    std::vector<FeedItemArticlePtr> result;
    if (feed) {
        appendArticles(feed, filter, result);
        return result;
    }
    for (const auto& entry : m_feeds)
        appendArticles(entry, filter, result);
    return result;
}

void FeedsManager::setArticlesState(ArticleStateFilter state, const FeedPtr& feed) {
    if (state == ArticleStateFilter::any)
        return;
    const auto items = feed ? feedItems({feed}) : feedItems(m_feeds);
    for (const auto& item : items) {
        for (const auto& article : item->articles())
            item->markArticle(*article, state);
    }
}

void FeedsManager::scheduleUpdates(const std::vector<FeedPtr>& feeds) {
    for (const auto& item : feedItems(feeds)) {
        if (m_allowUpdates)
            item->startUpdating(true);
        else
            item->invalidateTimer();
    }
}

void FeedsManager::clearFeedImages(const std::vector<FeedPtr>& feeds) {
    for (const auto& item : feedItems(feeds))
        item->setFeedImageData(std::nullopt);
}
