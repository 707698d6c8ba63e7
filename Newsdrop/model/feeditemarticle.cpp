/*
 * Builds an article from its entry and weak subscription link, and logs a debug line whenever one
 * is destroyed.
 */
#include "model/feeditemarticle.h"

#include "platform/logging.h"

FeedItemArticle::FeedItemArticle(VellumEntryPtr entry, std::weak_ptr<FeedItem> feedItem)
    : m_entry(std::move(entry)), m_feedItem(std::move(feedItem)) {}

FeedItemArticle::~FeedItemArticle() {
    platform::logging::debugLine(platform::logging::library(), "Removing FeedItemArticle");
}
