/*
 * Builds a feed with both dates set to the construction instant, and picks the feed's URL from its
 * links.
 */
#include "VellumParser/vellumfeed.h"

VellumFeed::VellumFeed(VellumFeedKind kind)
    : m_kind(kind), m_datePublished(QDateTime::currentDateTimeUtc()), m_dateUpdated(m_datePublished) {}

std::optional<QUrl> VellumFeed::url() const {
    for (const auto& link : m_links) {
        if (link->relation() == VellumLinkRelation::alternate)
            return link->url();
    }
    if (m_links.empty())
        return std::nullopt;
    return m_links.front()->url();
}
