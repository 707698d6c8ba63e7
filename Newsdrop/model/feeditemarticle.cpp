#include "model/feeditemarticle.h"

#include "model/lifetimelog.h"
#include "model/feedurl.h"

FeedItemArticle::FeedItemArticle(VellumEntryPtr entry, std::weak_ptr<FeedItem> feedItem)
    : m_entry(std::move(entry)), m_feedItem(std::move(feedItem)) {}

FeedItemArticle::~FeedItemArticle() {
    model::printLifetimeLine(QStringLiteral("Removing FeedItemArticle"));
}

QString model::articleStateKey(const VellumEntry& entry) {
    QString key = entry.title() + QLatin1Char('&');
    if (const auto url = entry.url())
        key += model::canonicalUrlText(*url);
    return key;
}
