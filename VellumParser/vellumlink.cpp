/*
 * Converts link relations to and from integers and rel names, and implements a link's URL storage,
 * its equality and its hashes, together with the set that drops equal links. A link without a URL
 * equals any link of the same title and relation, so `hash()` covers only those two fields. A set
 * of fewer than 16 links is scanned with `operator==`. From 16 links on it keeps an index: groups
 * keyed by title and relation, and a hash set of the links that have a URL. Copies build an index
 * of their own over the same shared links.
 */
#include "VellumParser/vellumlink.h"

#include <QHash>
#include <algorithm>

std::optional<VellumLinkRelation> linkRelationFromInt(qint64 value) {
    // The range is 0 to 5 inclusive, so `unknown` converts; -1 or 6 give none.
    if (value < 0 || value > static_cast<qint64>(VellumLinkRelation::unknown))
        return std::nullopt;
    return static_cast<VellumLinkRelation>(value);
}

VellumLinkRelation linkRelationFromRel(const QString& rel) {
    // The text is compared lowercased with `relText`, so "Alternate" matches. `unknown` is not in
    // the list, so "__unknown__" reaches it only through the fallback.
    const QString lower = rel.toLower();
    for (auto relation : {VellumLinkRelation::alternate, VellumLinkRelation::related,
                          VellumLinkRelation::self, VellumLinkRelation::enclosure, VellumLinkRelation::via}) {
        if (lower == relText(relation))
            return relation;
    }
    return VellumLinkRelation::unknown;
}

QString relText(VellumLinkRelation relation) {
    switch (relation) {
    case VellumLinkRelation::alternate:
        return QStringLiteral("alternate");
    case VellumLinkRelation::related:
        return QStringLiteral("related");
    case VellumLinkRelation::self:
        return QStringLiteral("self");
    case VellumLinkRelation::enclosure:
        return QStringLiteral("enclosure");
    case VellumLinkRelation::via:
        return QStringLiteral("via");
    case VellumLinkRelation::unknown:
        break;
    }
    return QStringLiteral("__unknown__");
}

std::optional<QUrl> VellumLink::url() const {
    if (!m_url)
        return std::nullopt;
    // The QUrl is rebuilt from the compact form on every call.
    return m_url->url();
}

void VellumLink::setUrl(const std::optional<QUrl>& url) {
    if (!url) {
        m_url.reset();
        // Without a URL the hash is 0, the same as `hashOf` gives for an empty URL.
        m_urlHash = 0;
        return;
    }
    m_url.emplace(*url);
    m_urlHash = hashOf(*url);
}

size_t VellumLink::hashOf(const QUrl& url) {
    // QUrl's own hash differs between a default URL and one parsed from "", which
    // compare equal.
    return url.isEmpty() ? 0 : qHash(url);
}

bool VellumLink::operator==(const VellumLink& other) const {
    if (m_title != other.m_title || m_relation != other.m_relation)
        return false;
    if (m_url && other.m_url)
        return *m_url == *other.m_url;
    // When either link lacks a URL, title and relation decide alone, so a link without a URL
    // equals every link of the same title and relation.
    return true;
}

size_t VellumLink::hash() const {
    // The URL is left out so that equal links, one of which may lack a URL, always hash alike.
    return qHashMulti(0, m_title, static_cast<int>(m_relation));
}

size_t VellumLinkSet::GroupKeyHash::operator()(const GroupKey& key) const noexcept {
    return qHashMulti(0, key.title, static_cast<int>(key.relation));
}

size_t VellumLinkSet::AddressedLinkHash::operator()(const VellumLink* link) const noexcept {
    // Only links with a URL enter `addressedLinks`, and equal ones there share a URL, so XOR-ing
    // in `urlHash` keeps equal links hashing alike.
    return link->hash() ^ link->urlHash();
}

VellumLinkSet::VellumLinkSet(const VellumLinkSet& other) : m_links(other.m_links) {
    // `m_index` is not copied; the copy indexes the same shared links itself when it is large
    // enough.
    if (isIndexed())
        indexAll();
}

VellumLinkSet& VellumLinkSet::operator=(const VellumLinkSet& other) {
    if (this != &other) {
        m_links = other.m_links;
        // The old index is dropped first, so a set that receives fewer than 16 links keeps no
        // stale pointers.
        m_index.reset();
        if (isIndexed())
            indexAll();
    }
    return *this;
}

VellumLinkSet::~VellumLinkSet() = default;

bool VellumLinkSet::insert(VellumLinkPtr link) {
    // Null links and links equal to a member are rejected before anything changes.
    if (!link || contains(*link))
        return false;
    const bool wasIndexed = isIndexed();
    m_links.push_back(std::move(link));
    // At the threshold, the 16th insert indexes all 16 links at once; each later insert indexes
    // only the new link.
    if (wasIndexed)
        index(*m_links.back());
    else if (isIndexed())
        indexAll();
    return true;
}

bool VellumLinkSet::contains(const VellumLink& link) const {
    if (!isIndexed()) {
        return std::any_of(m_links.begin(), m_links.end(),
                           [&link](const VellumLinkPtr& member) { return *member == link; });
    }
    // No group means no member shares this title and relation, so nothing can be equal.
    const auto group = m_index->groups.find(GroupKey{link.title(), link.relation()});
    if (group == m_index->groups.end())
        return false;
    // A query without a URL equals any member of its group, and a group whose member lacks a URL
    // equals any query.
    if (!link.hasUrl() || group->second)
        return true;
    // The lookup hashes the query with its title, relation and URL hash and compares it with
    // `operator==`.
    return m_index->addressedLinks.contains(&link);
}

void VellumLinkSet::clear() {
    m_links.clear();
    m_index.reset();
}

void VellumLinkSet::index(const VellumLink& link) {
    // `try_emplace` keeps a group's first flag. Since `insert` rejects equal links, a group that
    // holds a link without a URL never gets a second member.
    m_index->groups.try_emplace(GroupKey{link.title(), link.relation()}, !link.hasUrl());
    if (link.hasUrl())
        m_index->addressedLinks.insert(&link);
}

void VellumLinkSet::indexAll() {
    m_index = std::make_unique<Index>();
    for (const auto& member : m_links)
        index(*member);
}

VellumLinkPtr makeVellumLink(const std::optional<QUrl>& url, VellumLinkRelation relation) {
    auto link = std::make_shared<VellumLink>();
    link->setUrl(url);
    link->setRelation(relation);
    return link;
}
