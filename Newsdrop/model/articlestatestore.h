#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

#include "VellumParser/vellumentry.h"
#include "model/articlestatefilter.h"
#include "model/feeditemarticle.h"

class FeedItem;

// The articles of a subscription's last parse and the read state remembered for
// every article it has seen, by article key. Parses make fresh entries; the cache
// gives them their state back and tells which ones are new. Main thread only.
class ArticleStateStore {
  public:
    using StateCache = QHash<QString, qint64>;

    [[nodiscard]] const std::vector<FeedItemArticlePtr>& articles() const { return m_articles; }
    void setArticles(std::vector<FeedItemArticlePtr> articles) { m_articles = std::move(articles); }
    [[nodiscard]] const StateCache& articleStateCache() const { return m_articleStateCache; }
    void setArticleStateCache(StateCache cache) {
        m_articleStateCache = std::move(cache);
        ++m_cacheRevision;
    }
    // Grows with every change of the cache (or what may be one), so a save can skip a
    // subscription whose read states did not change since it was written.
    [[nodiscard]] quint64 cacheRevision() const { return m_cacheRevision; }

    // Replaces the articles by one per entry, in order, owned by `feedItem`; known
    // keys get their remembered state (1 read, any other value unread), and the
    // articles whose key was unknown are returned. Afterwards every article's
    // state is in the cache, and no entry keeps its state key.
    std::vector<FeedItemArticlePtr> rebuild(const std::vector<VellumEntryPtr>& entries,
                                            const std::weak_ptr<FeedItem>& feedItem);
    void makeArticle(const VellumEntryPtr& entry, const std::weak_ptr<FeedItem>& feedItem,
                     std::vector<FeedItemArticlePtr>& newArticles);

    // Sets the article's state and remembers it; `any`, or a state the article
    // already has, changes nothing (the cache included). True when it changed.
    bool markArticle(const FeedItemArticle& article, ArticleStateFilter state);
    [[nodiscard]] std::vector<FeedItemArticlePtr> articlesWithState(ArticleStateFilter filter) const;
    void rebuildArticleStateCache();

  private:
    void makeArticle(const VellumEntryPtr& entry, const QString& key, const std::weak_ptr<FeedItem>& feedItem,
                     std::vector<FeedItemArticlePtr>& newArticles);
    // True when it changed the cache.
    bool remember(const QString& key, qint64 state);

    std::vector<FeedItemArticlePtr> m_articles;
    StateCache m_articleStateCache;
    quint64 m_cacheRevision = 0;
};
