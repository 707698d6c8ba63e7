#include "model/articlestatestore.h"
#include "platform/mainqueue.h"

std::vector<FeedItemArticlePtr> ArticleStateStore::rebuild(const std::vector<VellumEntryPtr>& entries,
                                                           const std::weak_ptr<FeedItem>& feedItem) {
    platform::assertMainThread();
    std::vector<FeedItemArticlePtr> newArticles;
    m_articles.clear();
    m_articles.reserve(entries.size());
    // Taken from the entry, where the parse left it: the cache holds the one copy of a
    // key it learns, and an entry keeping its own would double every key's text.
    std::vector<QString> keys;
    keys.reserve(entries.size());
    for (const auto& entry : entries) {
        if (!entry)
            continue;
        keys.push_back(entry->takeStateKey());
        makeArticle(entry, keys.back(), feedItem, newArticles);
    }
    // Only now: an entry whose key an earlier entry of this parse shares is still new.
    bool changed = false;
    for (std::size_t i = 0; i < keys.size(); ++i)
        changed |= remember(keys[i], static_cast<qint64>(m_articles[i]->entry()->state()));
    if (changed)
        ++m_cacheRevision;
    return newArticles;
}

void ArticleStateStore::makeArticle(const VellumEntryPtr& entry, const std::weak_ptr<FeedItem>& feedItem,
                                    std::vector<FeedItemArticlePtr>& newArticles) {
    makeArticle(entry, entry->stateKey(), feedItem, newArticles);
}

void ArticleStateStore::makeArticle(const VellumEntryPtr& entry, const QString& key,
                                    const std::weak_ptr<FeedItem>& feedItem,
                                    std::vector<FeedItemArticlePtr>& newArticles) {
    auto article = std::make_shared<FeedItemArticle>(entry, feedItem);
    const auto known = m_articleStateCache.constFind(key);
    if (known != m_articleStateCache.constEnd()) {
        // Only an edited cache file holds values other than 0 and 1; they read as unread.
        entry->setState(*known == static_cast<qint64>(VellumEntry::State::read) ? VellumEntry::State::read
                                                                                : VellumEntry::State::unread);
    } else {
        newArticles.push_back(article);
    }
    m_articles.push_back(std::move(article));
}

bool ArticleStateStore::markArticle(const FeedItemArticle& article, ArticleStateFilter state) {
    platform::assertMainThread();
    const auto target = model::targetState(state);
    const auto& entry = article.entry();
    if (!target || !entry || entry->state() == *target)
        return false;
    entry->setState(*target);
    m_articleStateCache.insert(entry->stateKey(), static_cast<qint64>(*target));
    ++m_cacheRevision;
    return true;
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
    bool changed = false;
    for (const auto& article : m_articles) {
        if (const auto& entry = article->entry())
            changed |= remember(entry->stateKey(), static_cast<qint64>(entry->state()));
    }
    if (changed)
        ++m_cacheRevision;
}

bool ArticleStateStore::remember(const QString& key, qint64 state) {
    // Looked up first: the cache may be shared with a save under way, and an unchanged
    // one is neither copied nor saved again.
    const auto known = m_articleStateCache.constFind(key);
    if (known != m_articleStateCache.constEnd() && *known == state)
        return false;
    m_articleStateCache.insert(key, state);
    return true;
}
