#pragma once

#include <QString>
#include <memory>

#include "VellumParser/vellumentry.h"

class FeedItem;

// One article of a subscription: a parsed entry and the subscription that made it.
// Compared by identity; across parses the same article is recognised by its entry's
// key. Refers to its subscription weakly, so an article kept by a menu or a list
// never keeps a removed subscription alive.
class FeedItemArticle {
  public:
    FeedItemArticle(VellumEntryPtr entry, std::weak_ptr<FeedItem> feedItem);
    ~FeedItemArticle();
    FeedItemArticle(const FeedItemArticle&) = delete;
    FeedItemArticle& operator=(const FeedItemArticle&) = delete;

    [[nodiscard]] const VellumEntryPtr& entry() const { return m_entry; }
    void setEntry(VellumEntryPtr entry) { m_entry = std::move(entry); }
    [[nodiscard]] std::shared_ptr<FeedItem> feedItem() const { return m_feedItem.lock(); }
    void setFeedItem(std::weak_ptr<FeedItem> feedItem) { m_feedItem = std::move(feedItem); }

  private:
    VellumEntryPtr m_entry;
    std::weak_ptr<FeedItem> m_feedItem;
};

using FeedItemArticlePtr = std::shared_ptr<FeedItemArticle>;
