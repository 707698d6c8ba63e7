#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/archive/archivevalue.h"
#include "platform/archive/plisterror.h"
#include "platform/archive/plistlimits.h"
#include "platform/archive/plistvalue.h"

namespace platform {

class KeyedArchiveClasses;

// Reads the keyed-archive layout that KeyedArchiver writes (binary or XML property
// list) like a secure-coding unarchiver: every object with a class record must be of a
// class in the allow-list of the call that reaches it (a collection passes its list on
// to its elements; an object's decode function names its own lists), a class that is
// neither built in nor registered is refused, and so are reference cycles, too many
// objects and broken references. Those refusals end the whole unarchive: the call that
// met one and unarchive() report it, except inside a list, where the element that met
// one is left out (its place holds nothing, and it is noted as skipped) and the other
// elements are read; only the size caps end a list too. A missing key, a value of
// another type or an object nested beyond the depth cap only fails the call that asked
// (inside a list, the list), so decode functions can fall back.
class KeyedUnarchiver {
  public:
    // `skipped`, when given, receives what the decode functions noted as left out.
    [[nodiscard]] static PlistResult<ArchiveValue>
    unarchive(QByteArrayView bytes, const KeyedArchiveClasses& classes, const QStringList& rootClasses,
              const PlistLimits& limits = {}, QStringList* skipped = nullptr);

    // For decode functions: records that something stored was left out (a field of
    // another type, an element that could not be read), so the caller can keep the
    // file instead of writing less over it.
    void noteSkipped(const QString& what) { m_skipped.append(what); }

    // For decode functions: fields of the record being decoded.
    [[nodiscard]] bool containsKey(const QString& key) const;
    // The record's keys outside `known` (its class reference aside): a damaged key name
    // shows up here, while the value it named reads as missing.
    [[nodiscard]] QStringList unknownKeys(const QStringList& known) const;
    [[nodiscard]] PlistResult<QString> decodeString(const QString& key);
    // Accepts an integer, or a real with its fraction dropped.
    [[nodiscard]] PlistResult<qint64> decodeInteger(const QString& key);
    [[nodiscard]] PlistResult<bool> decodeBool(const QString& key);
    [[nodiscard]] PlistResult<double> decodeReal(const QString& key);
    [[nodiscard]] PlistResult<QByteArray> decodeData(const QString& key);
    [[nodiscard]] PlistResult<PlistDate> decodeDate(const QString& key);
    [[nodiscard]] PlistResult<ArchiveValue> decodeObject(const QString& key,
                                                         const QStringList& allowedClasses);
    [[nodiscard]] PlistResult<ArchiveArray> decodeArray(const QString& key,
                                                        const QStringList& allowedElementClasses);
    [[nodiscard]] PlistResult<ArchiveDictionary> decodeDictionary(const QString& key,
                                                                  const QStringList& allowedValueClasses);

  private:
    KeyedUnarchiver(const PlistArray& objects, const KeyedArchiveClasses& classes, const PlistLimits& limits);

    PlistResult<ArchiveValue> decodeReference(quint64 uid, const QStringList& allowed, int depth);
    PlistResult<ArchiveValue> decodeRecord(quint64 uid, const PlistDictionary& record,
                                           const QStringList& allowed, int depth);
    PlistResult<ArchiveValue> decodeRegistered(quint64 uid, const PlistDictionary& record,
                                               const QString& className, int depth);
    PlistResult<ArchiveValue> decodeBuiltin(const PlistDictionary& record, const QString& className,
                                            const QStringList& allowed, int depth);
    PlistResult<ArchiveValue> decodeArrayRecord(const PlistDictionary& record, const QStringList& allowed,
                                                int depth);
    PlistResult<ArchiveValue> decodeDictionaryRecord(const PlistDictionary& record,
                                                     const QStringList& allowed, int depth);
    PlistResult<ArchiveValue> decodeTyped(const QString& key, const QString& className,
                                          ArchiveValue::Type type);
    PlistResult<PlistValue> scalarField(const QString& key);
    PlistResult<quint64> referenceField(const QString& key);
    PlistResult<QString> recordClassName(const PlistDictionary& record);
    [[nodiscard]] bool isAllowed(const QString& className, const QStringList& allowed) const;
    PlistError fatal(PlistErrorKind kind, const QString& message);

    const PlistArray& m_objects;
    const KeyedArchiveClasses& m_classes;
    const PlistLimits& m_limits;
    const PlistDictionary* m_record = nullptr;
    int m_depth = 0;
    qsizetype m_work = 0;
    std::vector<bool> m_inProgress;
    std::unordered_map<quint64, ArchiveValue> m_decodedObjects;
    std::optional<PlistError> m_fatal;
    QStringList m_skipped;
};

} // namespace platform
