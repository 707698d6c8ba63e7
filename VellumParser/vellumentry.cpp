#include "VellumParser/vellumentry.h"

#include "VellumParser/vellumfeed.h"

std::optional<VellumEntry::State> VellumEntry::stateFromInt(qint64 value) {
    if (value < 0 || value > static_cast<qint64>(State::read))
        return std::nullopt;
    return static_cast<State>(value);
}

VellumEntry::VellumEntry() : m_dateCreated(QDateTime::currentDateTimeUtc()), m_dateUpdated(m_dateCreated) {}

void VellumEntry::setContent(VellumContentPtr content) {
    m_content = std::move(content);
    if (m_summary)
        return;
    const auto owner = m_feed.lock();
    if (owner && owner->kind() == VellumFeedKind::atom)
        m_summary = m_content;
}

QString VellumEntry::key() const {
    if (!m_identifier.isEmpty())
        return m_identifier;
    if (const auto address = url()) {
        QString text = address->toString(QUrl::FullyEncoded);
        if (!text.isEmpty())
            return text;
    }
    return m_title;
}

std::optional<QUrl> VellumEntry::url() const {
    if (m_links.size() == 1)
        return m_links[0]->url();
    for (const auto& link : m_links) {
        if (link->relation() == VellumLinkRelation::alternate)
            return link->url();
    }
    return std::nullopt;
}
