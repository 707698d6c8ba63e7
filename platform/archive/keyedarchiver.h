#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/archive/archivevalue.h"
#include "platform/archive/plisterror.h"
#include "platform/archive/plistlimits.h"
#include "platform/archive/plistvalue.h"

namespace platform {

class KeyedArchivable;

// Writes values and KeyedArchivable objects in the keyed-archive layout ($archiver,
// $version, $top, $objects with "$null" first, UID references, class records) as a
// binary property list. An object reached twice is stored once; an object that
// contains itself is refused (Cycle), since the reader refuses cycles too.
class KeyedArchiver {
  public:
    // The archive of `root`, or the first error met while encoding it.
    [[nodiscard]] static PlistResult<QByteArray> archive(const ArchiveValue& root,
                                                         const PlistLimits& limits = {});

    // For KeyedArchivable::encodeWithArchiver: fields of the object being written.
    // Integers, booleans and reals are stored in the record itself, everything else as
    // a reference to its own entry in the object table.
    void encodeString(const QString& key, const QString& value);
    void encodeInteger(const QString& key, qint64 value);
    void encodeBool(const QString& key, bool value);
    void encodeReal(const QString& key, double value);
    void encodeData(const QString& key, const QByteArray& value);
    void encodeDate(const QString& key, PlistDate value);
    void encodeArray(const QString& key, const ArchiveArray& values);
    void encodeDictionary(const QString& key, const ArchiveDictionary& values);
    // Any value; null is stored as a reference to "$null".
    void encodeObject(const QString& key, const ArchiveValue& value);

  private:
    explicit KeyedArchiver(const PlistLimits& limits);

    quint64 encodeValue(const ArchiveValue& value, int depth);
    quint64 encodePlain(const PlistValue& value);
    quint64 stringReference(const QString& value);
    quint64 encodeArchivable(const KeyedArchivable& object, int depth);
    quint64 encodeCollection(const ArchiveValue& value, int depth);
    quint64 classReference(const QStringList& classNames);
    quint64 appendObject(PlistValue value);
    void setField(const QString& key, PlistValue value);
    void fail(PlistErrorKind kind, const QString& message);

    const PlistLimits& m_limits;
    std::vector<PlistValue> m_objects;
    QHash<QString, quint64> m_stringUids;
    QHash<QString, quint64> m_classUids;
    std::unordered_map<const KeyedArchivable*, quint64> m_objectUids;
    std::unordered_set<const KeyedArchivable*> m_inProgress;
    PlistDictionary* m_record = nullptr;
    int m_depth = 0;
    std::optional<PlistError> m_error;
};

} // namespace platform
