#include "model/unreadarticlescollectionentity.h"

#include <QCoreApplication>
#include <algorithm>

#include "model/feedsmanager.h"
#include "platform/mainqueue.h"

namespace {

void appendUnread(const FeedItem& item, std::vector<FeedItemArticlePtr>& articles) {
    for (const auto& article : item.articles()) {
        if (article->entry() && model::matches(ArticleStateFilter::unread, article->entry()->state()))
            articles.push_back(article);
    }
}

} // namespace

std::shared_ptr<UnreadArticlesCollectionEntity>
UnreadArticlesCollectionEntity::make(const FeedsManager& feedsManager) {
    auto collection = std::make_shared<UnreadArticlesCollectionEntity>(feedsManager);
    collection->reload();
    return collection;
}

UnreadArticlesCollectionEntity::UnreadArticlesCollectionEntity(const FeedsManager& feedsManager)
    : CollectionEntity(QCoreApplication::translate("CollectionEntity", "Unread Articles"), false, {}),
      m_feedsManager(feedsManager) {}

void UnreadArticlesCollectionEntity::reload() {
    platform::assertMainThread();
    // The same selection and order as FeedsManager::articles(unread), one run per subscription.
    std::vector<FeedItemArticlePtr> articles;
    m_segments.clear();
    for (const FeedItemPtr& item : FeedsManager::feedItems(m_feedsManager.feeds())) {
        const size_t before = articles.size();
        appendUnread(*item, articles);
        m_segments.emplace_back(item.get(), articles.size() - before);
    }
    setEntities(std::move(articles));
}

bool UnreadArticlesCollectionEntity::update(const std::vector<FeedItemPtr>& items) {
    platform::assertMainThread();
    std::vector<size_t> found;
    for (const FeedItemPtr& item : items) {
        const auto segment = std::find_if(m_segments.begin(), m_segments.end(),
                                          [&item](const auto& s) { return s.first == item.get(); });
        if (segment == m_segments.end())
            return false;
        found.push_back(size_t(segment - m_segments.begin()));
    }
    std::vector<FeedItemArticlePtr>& articles = mutableEntities();
    for (size_t i = 0; i < items.size(); ++i) {
        size_t offset = 0;
        for (size_t s = 0; s < found[i]; ++s)
            offset += m_segments[s].second;
        std::vector<FeedItemArticlePtr> unread;
        appendUnread(*items[i], unread);
        auto& count = m_segments[found[i]].second;
        const auto first = articles.begin() + qsizetype(offset);
        // Overwrite what both share, then grow or shrink the run in place.
        const size_t shared = std::min(count, unread.size());
        std::move(unread.begin(), unread.begin() + qsizetype(shared), first);
        if (unread.size() > count)
            articles.insert(first + qsizetype(count),
                            std::make_move_iterator(unread.begin() + qsizetype(count)),
                            std::make_move_iterator(unread.end()));
        else
            articles.erase(first + qsizetype(unread.size()), first + qsizetype(count));
        count = unread.size();
    }
    return true;
}
