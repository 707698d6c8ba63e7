#pragma once

#include <QtGlobal>
#include <unordered_map>

#include "model/feedgroup.h"
#include "model/feeditem.h"
#include "model/feedtreeobserver.h"

class FeedsManager;

// The number of unread current articles of every subscription of a library and
// their sum, kept by following the library's announcements: a finished refresh or a
// mark recounts only the subscriptions it names, so asking costs nothing however
// large the library. Marks the library does not announce are not seen until the
// subscription is next named. Main thread only.
class UnreadTally : public FeedTreeObserver {
  public:
    explicit UnreadTally(const FeedsManager& library);

    [[nodiscard]] qint64 total() const { return m_total; }
    // A subscription's count, or the sum over a group's subscriptions; counted
    // afresh for an entry outside the library.
    [[nodiscard]] qint64 count(const FeedPtr& feed) const;

    // Recounts the whole library.
    void recount();

    void feedsWereInserted(const FeedGroupPtr& group, int first, int last) override;
    void feedsWillBeRemoved(const FeedGroupPtr& group, int first, int last) override;
    void feedsWereReset() override;
    void articleStatesDidChange(const std::vector<FeedItemPtr>& items) override;
    void articlesWereReplaced(const FeedItemPtr& item,
                              const std::vector<FeedItemArticlePtr>& newArticles) override;
    void feedWasEdited(const FeedPtr& feed) override;

  private:
    void add(const FeedPtr& feed);
    void remove(const FeedPtr& feed);
    void update(const FeedItem* item);
    [[nodiscard]] const std::vector<FeedPtr>& listOf(const FeedGroupPtr& group) const;

    const FeedsManager& m_library;
    std::unordered_map<const FeedItem*, qint64> m_counts;
    qint64 m_total = 0;
};
