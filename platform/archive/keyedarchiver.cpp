/*
 * Flattens a value graph into one object table. archive makes a private writer; encodeValue
 * appends each value to m_objects and returns its index as the UID; the table is then wrapped with
 * $archiver, $version and $top and written as a binary property list. Objects call the encode
 * methods back from encodeWithArchiver, and these write into m_record, the record of the object
 * being encoded, which encodeArchivable swaps in and out together with the depth. Strings, class
 * records and objects are deduplicated by text, hierarchy signature and address. The first error
 * is kept in m_error, after which encodeValue, stringReference and setField return early.
 */
#include "platform/archive/keyedarchiver.h"

#include <utility>

#include "platform/archive/keyedarchivable.h"
#include "platform/archive/keyedarchivelayout.h"
#include "platform/archive/plistwriter.h"

namespace platform {

namespace ka = keyedarchive;

// Index 0 holds "$null" before anything else, so UID 0 is the nil reference that Null values and
// failed encodes return.
KeyedArchiver::KeyedArchiver(const PlistLimits& limits) : m_limits(limits) {
    m_objects.push_back(PlistValue::string(ka::nullObject));
}

PlistResult<QByteArray> KeyedArchiver::archive(const ArchiveValue& root, const PlistLimits& limits) {
    KeyedArchiver archiver(limits);
    // Depth starts at 1 for the root, and each nesting level adds one before being checked against
    // maxObjectDepth.
    const quint64 rootUid = archiver.encodeValue(root, 1);
    // Any error during encoding discards the partial table, and only the first recorded error is
    // returned.
    if (archiver.m_error)
        return *archiver.m_error;
    PlistDictionary layout;
    layout.emplace(ka::archiverKey, PlistValue::string(ka::archiverName));
    layout.emplace(ka::versionKey, PlistValue::integer(ka::version));
    // $top maps "root" to the root's UID. For example, a string root is the first entry after
    // "$null", so it gets uid(1).
    layout.emplace(ka::topKey, PlistValue::dictionary({{ka::rootKey, PlistValue::uid(rootUid)}}));
    layout.emplace(ka::objectsKey, PlistValue::array(std::move(archiver.m_objects)));
    return writeBinaryPropertyList(PlistValue::dictionary(std::move(layout)), limits);
}

void KeyedArchiver::encodeString(const QString& key, const QString& value) {
    // Strings are deduplicated, so two fields with equal text share one table entry and both hold
    // its UID.
    setField(key, PlistValue::uid(stringReference(value)));
}

void KeyedArchiver::encodeInteger(const QString& key, qint64 value) {
    setField(key, PlistValue::integer(value));
}
void KeyedArchiver::encodeBool(const QString& key, bool value) {
    setField(key, PlistValue::boolean(value));
}
void KeyedArchiver::encodeReal(const QString& key, double value) {
    setField(key, PlistValue::real(value));
}

void KeyedArchiver::encodeData(const QString& key, const QByteArray& value) {
    // Data bypasses deduplication: each call appends a new entry, even for equal bytes.
    setField(key, PlistValue::uid(encodePlain(PlistValue::data(value))));
}

void KeyedArchiver::encodeDate(const QString& key, PlistDate value) {
    encodeObject(key, ArchiveValue::date(value));
}

void KeyedArchiver::encodeArray(const QString& key, const ArchiveArray& values) {
    encodeObject(key, ArchiveValue::array(values));
}

void KeyedArchiver::encodeDictionary(const QString& key, const ArchiveDictionary& values) {
    encodeObject(key, ArchiveValue::dictionary(values));
}

void KeyedArchiver::encodeObject(const QString& key, const ArchiveValue& value) {
    // m_depth is the depth of the object whose fields are being written, so a field value sits one
    // level below it.
    setField(key, PlistValue::uid(encodeValue(value, m_depth + 1)));
}

void KeyedArchiver::setField(const QString& key, PlistValue value) {
    if (m_error)
        return;
    // m_record is set only while encodeArchivable runs an object's encodeWithArchiver, so an
    // encode call made at any other time fails here.
    if (!m_record) {
        fail(PlistErrorKind::Unencodable, QStringLiteral("field \"%1\" written outside an object").arg(key));
        return;
    }
    // Keys beginning with "$" belong to the layout, such as "$class", which a field would
    // otherwise overwrite.
    if (key.startsWith(QLatin1Char('$'))) {
        fail(PlistErrorKind::Unencodable, QStringLiteral("field name \"%1\" is reserved").arg(key));
        return;
    }
    m_record->insert_or_assign(key, std::move(value));
}

void KeyedArchiver::fail(PlistErrorKind kind, const QString& message) {
    // Only the first failure is kept; later ones are dropped.
    if (!m_error)
        m_error = PlistError{kind, message};
}

quint64 KeyedArchiver::appendObject(PlistValue value) {
    m_objects.push_back(std::move(value));
    // The returned index is the UID. With "$null" at 0, the first appended value gets 1.
    return m_objects.size() - 1;
}

quint64 KeyedArchiver::encodeValue(const ArchiveValue& value, int depth) {
    if (m_error)
        return 0;
    // Example: with maxObjectDepth 2, the root (depth 1) and its elements (depth 2) encode, but
    // their elements (depth 3) fail.
    if (depth > m_limits.maxObjectDepth) {
        fail(PlistErrorKind::TooDeep, QStringLiteral("objects nested too deeply"));
        return 0;
    }
    // The count includes entries already in the table, among them "$null" and class records, and
    // is taken before this value adds its own.
    if (qsizetype(m_objects.size()) >= m_limits.maxNodes) {
        fail(PlistErrorKind::TooManyNodes, QStringLiteral("more objects than allowed"));
        return 0;
    }
    switch (value.type()) {
    case ArchiveValue::Type::Null:
        // Null gets no entry; it is UID 0, the "$null" entry.
        return 0;
    case ArchiveValue::Type::Boolean:
        // A root or element scalar gets its own table entry, whereas the same value written as an
        // object field through encodeInteger and the like is stored inline.
        return encodePlain(PlistValue::boolean(value.toBool()));
    case ArchiveValue::Type::Integer:
        return encodePlain(PlistValue::integer(value.toInteger()));
    case ArchiveValue::Type::Real:
        return encodePlain(PlistValue::real(value.toReal()));
    case ArchiveValue::Type::String:
        return stringReference(value.toString());
    case ArchiveValue::Type::Data:
        return encodePlain(PlistValue::data(value.toData()));
    case ArchiveValue::Type::Date:
        // Dates are always written as an NSDate record holding NS.time, never as a bare
        // property-list date.
        return appendObject(PlistValue::dictionary({
            {ka::classKey, PlistValue::uid(classReference({ka::dateClass}))},
            {ka::timeKey, PlistValue::real(value.toDate().secondsSinceReferenceDate)},
        }));
    case ArchiveValue::Type::Array:
    case ArchiveValue::Type::Dictionary:
        return encodeCollection(value, depth);
    case ArchiveValue::Type::Object:
        // Objects go through encodeArchivable, which stores an object reached twice only once,
        // keyed by its address.
        return encodeArchivable(*value.toObject(), depth);
    }
    return 0;
}

quint64 KeyedArchiver::encodePlain(const PlistValue& value) {
    return appendObject(value);
}

quint64 KeyedArchiver::stringReference(const QString& value) {
    if (m_error)
        return 0;
    auto it = m_stringUids.constFind(value);
    if (it != m_stringUids.constEnd())
        return it.value();
    const quint64 uid = appendObject(PlistValue::string(value));
    m_stringUids.insert(value, uid);
    return uid;
}

quint64 KeyedArchiver::encodeCollection(const ArchiveValue& value, int depth) {
    // The record's slot is taken first so that the collection precedes its elements,
    // as the platform archiver orders them.
    const quint64 uid = appendObject({});
    PlistArray elements;
    PlistDictionary record;
    if (value.type() == ArchiveValue::Type::Array) {
        for (const ArchiveValue& element : value.toArray())
            elements.push_back(PlistValue::uid(encodeValue(element, depth + 1)));
        record.emplace(ka::classKey, PlistValue::uid(classReference({ka::arrayClass})));
    } else {
        PlistArray keys;
        // Keys go through stringReference, so they share entries with equal strings elsewhere. Key
        // i in NS.keys pairs with element i in NS.objects.
        for (const auto& [key, element] : value.toDictionary()) {
            keys.push_back(PlistValue::uid(stringReference(key)));
            elements.push_back(PlistValue::uid(encodeValue(element, depth + 1)));
        }
        record.emplace(ka::dictionaryKeysKey, PlistValue::array(std::move(keys)));
        record.emplace(ka::classKey, PlistValue::uid(classReference({ka::dictionaryClass})));
    }
    record.emplace(ka::arrayObjectsKey, PlistValue::array(std::move(elements)));
    // The placeholder is filled only now, after every element has been appended behind it. If an
    // error occurred in between, archive drops the whole table.
    m_objects[uid] = PlistValue::dictionary(std::move(record));
    return uid;
}

quint64 KeyedArchiver::encodeArchivable(const KeyedArchivable& object, int depth) {
    // An object that is still being encoded further up the call chain has no finished record yet,
    // so reaching it again is a cycle.
    if (m_inProgress.count(&object)) {
        fail(PlistErrorKind::Cycle, QStringLiteral("an object contains itself"));
        return 0;
    }
    // A finished object reached again returns its earlier UID, so a shared object is stored once.
    if (auto known = m_objectUids.find(&object); known != m_objectUids.end())
        return known->second;
    const QStringList classNames = object.archiveClassNames();
    if (classNames.isEmpty() || classNames.first().isEmpty()) {
        fail(PlistErrorKind::Unencodable, QStringLiteral("an object without class name"));
        return 0;
    }
    // The object's slot is reserved before its fields, so nested values follow it in the table, in
    // the same order as collections.
    const quint64 uid = appendObject({});
    PlistDictionary record;
    // The class record is looked up before any field is written, so a newly created class record
    // comes right after the object's slot.
    record.emplace(ka::classKey, PlistValue::uid(classReference(classNames)));
    m_inProgress.insert(&object);
    // The outer object's record and depth are saved and this object's installed. They are restored
    // after encodeWithArchiver, so each nested object's fields land in its own record.
    PlistDictionary* outerRecord = std::exchange(m_record, &record);
    const int outerDepth = std::exchange(m_depth, depth);
    object.encodeWithArchiver(*this);
    m_record = outerRecord;
    m_depth = outerDepth;
    m_inProgress.erase(&object);
    // The UID is registered only after encoding finishes. While the object is in progress it is
    // found in m_inProgress instead.
    m_objectUids.emplace(&object, uid);
    m_objects[uid] = PlistValue::dictionary(std::move(record));
    return uid;
}

quint64 KeyedArchiver::classReference(const QStringList& classNames) {
    QStringList hierarchy = classNames;
    // Example: {"Feed"} becomes {"Feed", "NSObject"}, while {"NSObject"} stays as it is.
    if (hierarchy.last() != ka::objectClass)
        hierarchy.append(ka::objectClass);
    // Objects with the same class list share one class record keyed by this signature. A different
    // superclass list gives a separate record, even for the same class name.
    const QString signature = hierarchy.join(QChar(0));
    auto it = m_classUids.constFind(signature);
    if (it != m_classUids.constEnd())
        return it.value();
    PlistArray names;
    for (const QString& name : hierarchy)
        names.push_back(PlistValue::string(name));
    // $classname is the first name, and $classes lists the whole hierarchy ending in NSObject.
    const quint64 uid = appendObject(PlistValue::dictionary({
        {ka::classNameKey, PlistValue::string(hierarchy.first())},
        {ka::classesKey, PlistValue::array(std::move(names))},
    }));
    m_classUids.insert(signature, uid);
    return uid;
}

} // namespace platform
