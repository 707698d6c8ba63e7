#include "model/articlestatestore.h"
#include "platform/mainqueue.h"

std::vector<FeedItemArticlePtr> ArticleStateStore::rebuild(const std::vector<VellumEntryPtr>& entries,
                                                           const std::weak_ptr<FeedItem>& feedItem) {
    platform::assertMainThread();
    std::vector<FeedItemArticlePtr> newArticles;
    m_articles.clear();
    m_articles.reserve(entries.size());
    for (const auto& entry : entries) {
        if (entry)
            makeArticle(entry, feedItem, newArticles);
    }
    rebuildArticleStateCache();
    return newArticles;
}

void ArticleStateStore::makeArticle(const VellumEntryPtr& entry, const std::weak_ptr<FeedItem>& feedItem,
                                    std::vector<FeedItemArticlePtr>& newArticles) {
    auto article = std::make_shared<FeedItemArticle>(entry, feedItem);
    const auto known = m_articleStateCache.constFind(model::articleStateKey(*entry));
    if (known != m_articleStateCache.constEnd()) {
        // Only an edited cache file holds values other than 0 and 1; they read as unread.
        entry->setState(*known == static_cast<qint64>(VellumEntry::State::read) ? VellumEntry::State::read
                                                                                : VellumEntry::State::unread);
    } else {
        newArticles.push_back(article);
    }
    m_articles.push_back(std::move(article));
}

void ArticleStateStore::markArticle(const FeedItemArticle& article, ArticleStateFilter state) {
    platform::assertMainThread();
    const auto target = model::targetState(state);
    const auto& entry = article.entry();
    if (!target || !entry || entry->state() == *target)
        return;
    entry->setState(*target);
    m_articleStateCache.insert(model::articleStateKey(*entry), static_cast<qint64>(*target));
}

std::vector<FeedItemArticlePtr> ArticleStateStore::articlesWithState(ArticleStateFilter filter) const {
    platform::assertMainThread();
    if (filter == ArticleStateFilter::any)
        return m_articles;
    std::vector<FeedItemArticlePtr> result;
    for (const auto& article : m_articles) {
        if (article->entry() && model::matches(filter, article->entry()->state()))
            result.push_back(article);
    }
    return result;
}

void ArticleStateStore::rebuildArticleStateCache() {
    for (const auto& article : m_articles) {
        if (const auto& entry = article->entry())
            m_articleStateCache.insert(model::articleStateKey(*entry), static_cast<qint64>(entry->state()));
    }
}
