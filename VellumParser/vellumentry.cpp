/*
 * Implements VellumEntry's derived values: the URL chosen from its links, the key that identifies
 * it across fetches, and the state key, which stays kept until a change to the title or links
 * drops it.
 */
#include "VellumParser/vellumentry.h"

#include <utility>

#include "VellumParser/vellumfeed.h"

std::optional<VellumEntry::State> VellumEntry::stateFromInt(qint64 value) {
    if (value < 0 || value > static_cast<qint64>(State::read))
        return std::nullopt;
    return static_cast<State>(value);
}

// Both dates start as the same UTC instant, taken at construction.
VellumEntry::VellumEntry() : m_dateCreated(QDateTime::currentDateTimeUtc()), m_dateUpdated(m_dateCreated) {}

void VellumEntry::setTitle(const QString& title) {
    m_title = title;
    // A null key means none is kept, so the next stateKey builds it anew.
    m_stateKey = QString();
}

bool VellumEntry::insertLink(VellumLinkPtr link) {
    m_stateKey = QString();
    return m_links.insert(std::move(link));
}

void VellumEntry::setLinks(VellumLinkSet links) {
    m_links = std::move(links);
    m_stateKey = QString();
}

void VellumEntry::setContent(VellumContentPtr content) {
    m_content = std::move(content);
    if (m_summary)
        return;
    // The summary shares the content's pointer only when none was set and the feed is still alive
    // and is Atom. The codec writes that sharing as one tag.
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
    // A single link is returned whatever its relation.
    if (m_links.size() == 1)
        return m_links[0]->url();
    for (const auto& link : m_links) {
        if (link->relation() == VellumLinkRelation::alternate)
            return link->url();
    }
    return std::nullopt;
}

QString VellumEntry::stateKey() const {
    if (!m_stateKey.isNull())
        return m_stateKey;
    const auto address = url();
    const QString urlText = address ? address->toString(QUrl::FullyEncoded) : QString();
    // Sized once: owners keep every key, and an append would leave it in a buffer
    // grown for more.
    QString key;
    key.reserve(m_title.size() + 1 + urlText.size());
    key += m_title;
    key += QLatin1Char('&');
    key += urlText;
    return key;
}

void VellumEntry::keepStateKey() {
    if (m_stateKey.isNull())
        m_stateKey = stateKey();
}

QString VellumEntry::takeStateKey() {
    if (!m_stateKey.isNull())
        return std::exchange(m_stateKey, QString());
    return stateKey();
}
