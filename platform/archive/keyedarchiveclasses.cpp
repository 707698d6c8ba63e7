/*
 * Keeps the registry of decodable classes and the aliases that map recorded names onto them. find
 * tries the name as a class first, then follows one alias step.
 */
#include "platform/archive/keyedarchiveclasses.h"

namespace platform {

void KeyedArchiveClasses::add(const QString& className, QStringList superclassNames, DecodeFunction decode) {
    m_entries.insert_or_assign(className, Entry{className, std::move(superclassNames), std::move(decode)});
}

void KeyedArchiveClasses::addAlias(const QString& archivedName, const QString& className) {
    m_aliases.insert_or_assign(archivedName, className);
}

const KeyedArchiveClasses::Entry* KeyedArchiveClasses::find(const QString& archivedName) const {
    auto it = m_entries.find(archivedName);
    if (it != m_entries.end())
        return &it->second;
    auto alias = m_aliases.find(archivedName);
    if (alias == m_aliases.end())
        return nullptr;
    // An alias is followed only once: if its target is itself only an alias, the lookup yields
    // nullptr.
    it = m_entries.find(alias->second);
    return it == m_entries.end() ? nullptr : &it->second;
}

} // namespace platform
