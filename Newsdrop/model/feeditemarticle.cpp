#include "model/feeditemarticle.h"

#include "model/feedurl.h"
#include "platform/logging.h"

FeedItemArticle::FeedItemArticle(VellumEntryPtr entry, std::weak_ptr<FeedItem> feedItem)
    : m_entry(std::move(entry)), m_feedItem(std::move(feedItem)) {}

FeedItemArticle::~FeedItemArticle() {
    platform::logging::debugLine(platform::logging::library(), "Removing FeedItemArticle");
}

QString model::articleStateKey(const VellumEntry& entry) {
    const auto url = entry.url();
    const QString urlText = url ? model::canonicalUrlText(*url) : QString();
    // Sized once: every article's key is kept in its subscription's read states, and
    // an append would leave it in a buffer grown for more.
    QString key;
    key.reserve(entry.title().size() + 1 + urlText.size());
    key += entry.title();
    key += QLatin1Char('&');
    key += urlText;
    return key;
}
