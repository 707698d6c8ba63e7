#include "VellumParser/vellumlink.h"

#include <QHash>

std::optional<VellumLinkRelation> linkRelationFromInt(qint64 value) {
    if (value < 0 || value > static_cast<qint64>(VellumLinkRelation::unknown))
        return std::nullopt;
    return static_cast<VellumLinkRelation>(value);
}

VellumLinkRelation linkRelationFromRel(const QString& rel) {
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

bool VellumLink::operator==(const VellumLink& other) const {
    if (m_title != other.m_title || m_relation != other.m_relation)
        return false;
    if (m_url && other.m_url)
        return *m_url == *other.m_url;
    return true;
}

size_t VellumLink::hash() const {
    return qHashMulti(0, m_title, static_cast<int>(m_relation));
}

bool VellumLinkSet::insert(VellumLinkPtr link) {
    if (!link || contains(*link))
        return false;
    m_links.push_back(std::move(link));
    return true;
}

bool VellumLinkSet::contains(const VellumLink& link) const {
    for (const auto& existing : m_links) {
        if (*existing == link)
            return true;
    }
    return false;
}
