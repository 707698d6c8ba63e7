/*
 * Names every key and class string of the keyed-archive layout, so KeyedArchiver writes and
 * KeyedUnarchiver checks the same spellings. The reader requires $archiver to equal archiverName
 * and also requires $version, $objects and $top.
 */
#pragma once

#include <QString>

namespace platform::keyedarchive {

// The keys and names of the keyed-archive layout, shared by writer and reader.
inline const QString archiverKey = QStringLiteral("$archiver");
inline const QString archiverName = QStringLiteral("NSKeyedArchiver");
inline const QString versionKey = QStringLiteral("$version");
// Written as the archive's $version. The reader only checks that $version is an integer, not that
// it has this value.
constexpr qint64 version = 100000;
inline const QString topKey = QStringLiteral("$top");
inline const QString rootKey = QStringLiteral("root");
inline const QString objectsKey = QStringLiteral("$objects");
// Stored at index 0 of $objects, so reference 0 means nil. The reader refuses a table that does
// not start with it.
inline const QString nullObject = QStringLiteral("$null");
inline const QString classKey = QStringLiteral("$class");
inline const QString classNameKey = QStringLiteral("$classname");
inline const QString classesKey = QStringLiteral("$classes");
inline const QString arrayObjectsKey = QStringLiteral("NS.objects");
inline const QString dictionaryKeysKey = QStringLiteral("NS.keys");
inline const QString stringKey = QStringLiteral("NS.string");
inline const QString dataKey = QStringLiteral("NS.data");
inline const QString timeKey = QStringLiteral("NS.time");

// The writer appends this to every class hierarchy it records, unless the list already ends with
// it.
inline const QString objectClass = QStringLiteral("NSObject");
inline const QString arrayClass = QStringLiteral("NSArray");
inline const QString mutableArrayClass = QStringLiteral("NSMutableArray");
inline const QString dictionaryClass = QStringLiteral("NSDictionary");
inline const QString mutableDictionaryClass = QStringLiteral("NSMutableDictionary");
inline const QString stringClass = QStringLiteral("NSString");
inline const QString mutableStringClass = QStringLiteral("NSMutableString");
inline const QString dataClass = QStringLiteral("NSData");
inline const QString mutableDataClass = QStringLiteral("NSMutableData");
inline const QString dateClass = QStringLiteral("NSDate");

} // namespace platform::keyedarchive
