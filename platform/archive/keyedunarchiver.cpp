/*
 * Reads a keyed archive into ArchiveValues. unarchive parses the property list, checks the layout
 * keys and hands the root UID to decodeReference, which follows references into the object table
 * and dispatches records by $class to built-in decoders or to registered decode functions. A
 * decode function receives the unarchiver and reads fields of m_record, the record being decoded,
 * which decodeRegistered swaps in and out together with the depth. Each record is checked against
 * its caller's allow-list, m_inProgress flags records under decoding to catch cycles, and
 * registered objects are cached by UID. A fatal error stays in m_fatal and ends the unarchive,
 * unless a list element's failure clears it.
 */
#include "platform/archive/keyedunarchiver.h"

#include <cmath>
#include <utility>

#include "platform/archive/keyedarchivable.h"
#include "platform/archive/keyedarchiveclasses.h"
#include "platform/archive/keyedarchivelayout.h"
#include "platform/archive/plistreader.h"

namespace platform {

namespace ka = keyedarchive;

namespace {

// The class a built-in class name stands for (its mutable variant reads the same);
// empty for any other name.
QString builtinBase(const QString& className) {
    // Mutable and immutable names map to one base, so allow-lists and decodeBuiltin need only the
    // immutable name. For example, "NSMutableArray" yields "NSArray".
    for (const auto& [name, base] :
         {std::pair{&ka::arrayClass, &ka::arrayClass}, std::pair{&ka::mutableArrayClass, &ka::arrayClass},
          std::pair{&ka::dictionaryClass, &ka::dictionaryClass},
          std::pair{&ka::mutableDictionaryClass, &ka::dictionaryClass},
          std::pair{&ka::stringClass, &ka::stringClass}, std::pair{&ka::mutableStringClass, &ka::stringClass},
          std::pair{&ka::dataClass, &ka::dataClass}, std::pair{&ka::mutableDataClass, &ka::dataClass},
          std::pair{&ka::dateClass, &ka::dateClass}}) {
        if (className == *name)
            return *base;
    }
    // An empty result means the name is not built in, and callers test isEmpty for that.
    return {};
}

PlistError notKeyedArchive(const QString& message) {
    return {PlistErrorKind::NotKeyedArchive, message};
}

PlistError typeMismatch(const QString& key, const char* expected) {
    return {PlistErrorKind::TypeMismatch,
            QStringLiteral("\"%1\" is not %2").arg(key, QLatin1String(expected))};
}

// Accepts an integer, or a real truncated toward zero if the result fits in qint64. For example,
// 3.9 gives 3 and -3.9 gives -3, while NaN, infinity or 1e19 give nothing.
std::optional<qint64> integerOf(const PlistValue& value) {
    if (value.type() == PlistValue::Type::Integer)
        return value.toInteger();
    if (value.type() == PlistValue::Type::Real) {
        const double real = std::trunc(value.toReal());
        // 2^63 is exactly representable; anything at or beyond it does not fit.
        if (std::isfinite(real) && real >= -9223372036854775808.0 && real < 9223372036854775808.0)
            return qint64(real);
    }
    return std::nullopt;
}

} // namespace

KeyedUnarchiver::KeyedUnarchiver(const PlistArray& objects, const KeyedArchiveClasses& classes,
                                 const PlistLimits& limits)
    : m_objects(objects), m_classes(classes), m_limits(limits), m_inProgress(objects.size(), false) {}

PlistResult<ArchiveValue> KeyedUnarchiver::unarchive(QByteArrayView bytes, const KeyedArchiveClasses& classes,
                                                     const QStringList& rootClasses,
                                                     const PlistLimits& limits, QStringList* skipped) {
    // The parse limits apply to the raw property list before any keyed-archive check.
    PlistResult<PlistValue> list = readPropertyList(bytes, limits);
    if (!list)
        return list.error();
    const PlistValue& layout = list.value();
    const PlistValue* archiver = layout.find(ka::archiverKey);
    // The value must equal the writer's archiver name exactly.
    if (!archiver || archiver->toString() != ka::archiverName)
        return notKeyedArchive(QStringLiteral("no \"$archiver\" of the keyed archiver"));
    const PlistValue* version = layout.find(ka::versionKey);
    // Only the type of $version is checked, so any integer passes.
    if (!version || version->type() != PlistValue::Type::Integer)
        return notKeyedArchive(QStringLiteral("no \"$version\""));
    const PlistValue* objects = layout.find(ka::objectsKey);
    // The table must start with "$null" so that UID 0 can stand for nil.
    if (!objects || objects->type() != PlistValue::Type::Array || objects->toArray().empty() ||
        objects->toArray().front().toString() != ka::nullObject)
        return notKeyedArchive(QStringLiteral("no \"$objects\" table starting with \"$null\""));
    const PlistValue* top = layout.find(ka::topKey);
    const PlistValue* root = top ? top->find(ka::rootKey) : nullptr;
    if (!root || root->type() != PlistValue::Type::Uid)
        return notKeyedArchive(QStringLiteral("no root object in \"$top\""));

    KeyedUnarchiver unarchiver(objects->toArray(), classes, limits);
    // The root is decoded at depth 1 against the caller's rootClasses allow-list.
    PlistResult<ArchiveValue> value = unarchiver.decodeReference(root->toUid(), rootClasses, 1);
    // A fatal error set anywhere during decoding overrides the returned value. Non-fatal errors,
    // such as a depth overflow, come back through value itself.
    if (unarchiver.m_fatal)
        return *unarchiver.m_fatal;
    // Skipped elements are reported only when decoding succeeds and the caller passes a list for
    // them.
    if (skipped)
        *skipped = std::move(unarchiver.m_skipped);
    return value;
}

PlistError KeyedUnarchiver::fatal(PlistErrorKind kind, const QString& message) {
    // The first fatal error is kept and returned by later calls. decodeReference and the field
    // readers check it first, so every later step ends with that same error.
    if (!m_fatal)
        m_fatal = PlistError{kind, message};
    return *m_fatal;
}

bool KeyedUnarchiver::isAllowed(const QString& className, const QStringList& allowed) const {
    // A class passes in three ways: it is listed itself, it is a built-in whose base is listed (so
    // NSMutableArray passes for NSArray), or its registry entry or one of the entry's superclasses
    // is listed.
    if (allowed.contains(className))
        return true;
    if (const QString base = builtinBase(className); !base.isEmpty())
        return allowed.contains(base);
    // An alias resolves here to its entry, so a record filed under an archived name passes when
    // the entry's own className is allowed.
    const KeyedArchiveClasses::Entry* entry = m_classes.find(className);
    if (!entry)
        return false;
    if (allowed.contains(entry->className))
        return true;
    for (const QString& superclass : entry->superclassNames) {
        if (allowed.contains(superclass))
            return true;
    }
    return false;
}

PlistResult<QString> KeyedUnarchiver::recordClassName(const PlistDictionary& record) {
    // Every record must name its class record through a $class UID.
    auto classRef = record.find(ka::classKey);
    if (classRef == record.end() || classRef->second.type() != PlistValue::Type::Uid)
        return fatal(PlistErrorKind::NotKeyedArchive, QStringLiteral("an object without \"$class\""));
    const quint64 uid = classRef->second.toUid();
    // UID 0 is "$null" and cannot be a class record, and anything past the end of the table is a
    // bad reference.
    if (uid == 0 || uid >= m_objects.size())
        return fatal(PlistErrorKind::BadReference,
                     QStringLiteral("\"$class\" refers outside the object table"));
    // Only $classname is read. The record's $classes list is ignored, and superclasses come from
    // the registry instead.
    const PlistValue* name = m_objects[uid].find(ka::classNameKey);
    if (!name || name->type() != PlistValue::Type::String)
        return fatal(PlistErrorKind::NotKeyedArchive,
                     QStringLiteral("a class record without \"$classname\""));
    return name->toString();
}

PlistResult<ArchiveValue> KeyedUnarchiver::decodeReference(quint64 uid, const QStringList& allowed,
                                                           int depth) {
    if (m_fatal)
        return *m_fatal;
    // Nil is a valid value, not an error, and it uses up no work count and no depth.
    if (uid == 0)
        return ArchiveValue();
    if (uid >= m_objects.size())
        return fatal(PlistErrorKind::BadReference,
                     QStringLiteral("reference %1 outside the object table").arg(uid));
    // Only this branch is refused: what lies above the cap still reads (a library
    // nested deeper than a writer allows loads its upper levels).
    if (depth > m_limits.maxObjectDepth)
        return PlistError{PlistErrorKind::TooDeep, QStringLiteral("objects nested too deeply")};
    // Shared objects are decoded once, but every use counts, so a graph that multiplies
    // through shared collections is still bounded.
    if (++m_work > m_limits.maxNodes)
        return fatal(PlistErrorKind::TooManyNodes, QStringLiteral("more objects than allowed"));
    // Bare property-list scalars decode directly without any class or allow-list check, so a bare
    // string passes even where only some object class is allowed.
    const PlistValue& stored = m_objects[uid];
    switch (stored.type()) {
    case PlistValue::Type::Boolean:
        return ArchiveValue::boolean(stored.toBool());
    case PlistValue::Type::Integer:
        return ArchiveValue::integer(stored.toInteger());
    case PlistValue::Type::Real:
        return ArchiveValue::real(stored.toReal());
    case PlistValue::Type::String:
        return ArchiveValue::string(stored.toString());
    case PlistValue::Type::Data:
        return ArchiveValue::data(stored.toData());
    case PlistValue::Type::Date:
        return ArchiveValue::date(stored.toDate());
    case PlistValue::Type::Dictionary:
        // Only dictionaries are class records, and only they are checked against the allow-list.
        return decodeRecord(uid, stored.toDictionary(), allowed, depth);
    // Any other type, such as a bare array or a UID, is not a valid table entry.
    default:
        return fatal(PlistErrorKind::NotKeyedArchive, QStringLiteral("object %1 is a bare %2")
                                                          .arg(uid)
                                                          .arg(QLatin1String(plistTypeName(stored.type()))));
    }
}

PlistResult<ArchiveValue> KeyedUnarchiver::decodeRecord(quint64 uid, const PlistDictionary& record,
                                                        const QStringList& allowed, int depth) {
    PlistResult<QString> className = recordClassName(record);
    if (!className)
        return className.error();
    // Built-ins need no registry entry. Any other class must be registered before the allow-list
    // is consulted, so an unregistered class fails as UnknownClass rather than ClassNotAllowed.
    const bool isBuiltin = !builtinBase(className.value()).isEmpty();
    if (!isBuiltin && !m_classes.find(className.value()))
        return fatal(PlistErrorKind::UnknownClass,
                     QStringLiteral("class \"%1\" is unknown").arg(className.value()));
    if (!isAllowed(className.value(), allowed))
        return fatal(PlistErrorKind::ClassNotAllowed,
                     QStringLiteral("class \"%1\" is not allowed here").arg(className.value()));
    // The flag stays set while this record is decoded, so reaching the same UID again below it
    // means the graph loops.
    if (m_inProgress[uid])
        return fatal(PlistErrorKind::Cycle, QStringLiteral("object %1 contains itself").arg(uid));
    m_inProgress[uid] = true;
    PlistResult<ArchiveValue> value = isBuiltin ? decodeBuiltin(record, className.value(), allowed, depth)
                                                : decodeRegistered(uid, record, className.value(), depth);
    // The flag is cleared again, so a record shared by siblings rather than ancestors decodes
    // normally the second time.
    m_inProgress[uid] = false;
    return value;
}

PlistResult<ArchiveValue> KeyedUnarchiver::decodeRegistered(quint64 uid, const PlistDictionary& record,
                                                            const QString& className, int depth) {
    // A registered object reached again returns the same ArchiveValue, so shared objects stay
    // shared after decoding. Built-in records are not cached.
    if (auto known = m_decodedObjects.find(uid); known != m_decodedObjects.end())
        return known->second;
    // decodeRecord has already checked that the class is registered, so entry is not null here.
    const KeyedArchiveClasses::Entry* entry = m_classes.find(className);
    // This record and depth are installed for the decode function's field reads, and the outer
    // ones are restored afterwards, so a nested object's fields do not mix with its parent's.
    const PlistDictionary* outerRecord = std::exchange(m_record, &record);
    const int outerDepth = std::exchange(m_depth, depth);
    // A missing decode function or a null result gives an object value holding null.
    std::shared_ptr<KeyedArchivable> object = entry->decode ? entry->decode(*this) : nullptr;
    m_record = outerRecord;
    m_depth = outerDepth;
    // A fatal error raised inside the decode function wins even if the function returned an
    // object, and nothing is cached in that case.
    if (m_fatal)
        return *m_fatal;
    ArchiveValue value = ArchiveValue::object(std::move(object));
    // The result is cached by UID, including a null object.
    m_decodedObjects.emplace(uid, value);
    return value;
}

PlistResult<ArchiveValue> KeyedUnarchiver::decodeBuiltin(const PlistDictionary& record,
                                                         const QString& className, const QStringList& allowed,
                                                         int depth) {
    const QString base = builtinBase(className);
    // Arrays and dictionaries recurse into their elements, while strings, data and dates read a
    // single field of the record.
    if (base == ka::arrayClass)
        return decodeArrayRecord(record, allowed, depth);
    if (base == ka::dictionaryClass)
        return decodeDictionaryRecord(record, allowed, depth);
    auto field = [&](const QString& key) -> const PlistValue* {
        auto it = record.find(key);
        return it == record.end() ? nullptr : &it->second;
    };
    if (base == ka::stringClass) {
        if (const PlistValue* text = field(ka::stringKey); text && text->type() == PlistValue::Type::String)
            return ArchiveValue::string(text->toString());
        return fatal(PlistErrorKind::NotKeyedArchive,
                     QStringLiteral("a string record without \"NS.string\""));
    }
    if (base == ka::dataClass) {
        if (const PlistValue* bytes = field(ka::dataKey); bytes && bytes->type() == PlistValue::Type::Data)
            return ArchiveValue::data(bytes->toData());
        return fatal(PlistErrorKind::NotKeyedArchive, QStringLiteral("a data record without \"NS.data\""));
    }
    // Only the date base is left at this point. NS.time may be a real, or an integer converted to
    // double.
    const PlistValue* time = field(ka::timeKey);
    if (time && time->type() == PlistValue::Type::Real)
        return ArchiveValue::date(PlistDate{time->toReal()});
    if (time && time->type() == PlistValue::Type::Integer)
        return ArchiveValue::date(PlistDate{double(time->toInteger())});
    return fatal(PlistErrorKind::NotKeyedArchive, QStringLiteral("a date record without \"NS.time\""));
}

PlistResult<ArchiveValue> KeyedUnarchiver::decodeArrayRecord(const PlistDictionary& record,
                                                             const QStringList& allowed, int depth) {
    auto elements = record.find(ka::arrayObjectsKey);
    if (elements == record.end() || elements->second.type() != PlistValue::Type::Array)
        return fatal(PlistErrorKind::NotKeyedArchive,
                     QStringLiteral("an array record without \"NS.objects\""));
    ArchiveArray values;
    values.reserve(elements->second.toArray().size());
    for (const PlistValue& element : elements->second.toArray()) {
        // Elements must be UIDs; a bare value in NS.objects ends the whole unarchive.
        if (element.type() != PlistValue::Type::Uid)
            return fatal(PlistErrorKind::NotKeyedArchive,
                         QStringLiteral("an array element that is no reference"));
        // Each element is checked against the array's own allow-list and sits one level deeper.
        PlistResult<ArchiveValue> value = decodeReference(element.toUid(), allowed, depth + 1);
        if (!value) {
            // A damaged element costs that element alone (its place holds nothing). Beyond
            // the depth cap the list fails for its caller to fall back; an archive over
            // the size caps ends the whole unarchive.
            const PlistErrorKind kind = value.error().kind;
            if (kind == PlistErrorKind::TooDeep || kind == PlistErrorKind::TooManyNodes ||
                kind == PlistErrorKind::TooLarge)
                return value.error();
            // The element's fatal error is cleared so the rest of the list and of the unarchive
            // can go on. This is the only place a fatal error is undone.
            m_fatal.reset();
            noteSkipped(QStringLiteral("an element of a list (%1)").arg(value.error().description()));
            // A default ArchiveValue, the same value nil decodes to, keeps later elements at their
            // positions.
            values.emplace_back();
            continue;
        }
        values.push_back(std::move(value).value());
    }
    return ArchiveValue::array(std::move(values));
}

PlistResult<ArchiveValue> KeyedUnarchiver::decodeDictionaryRecord(const PlistDictionary& record,
                                                                  const QStringList& allowed, int depth) {
    auto keys = record.find(ka::dictionaryKeysKey);
    auto elements = record.find(ka::arrayObjectsKey);
    // Keys and elements are paired by position, so both lists must exist and be equally long.
    if (keys == record.end() || elements == record.end() || keys->second.type() != PlistValue::Type::Array ||
        elements->second.type() != PlistValue::Type::Array ||
        keys->second.toArray().size() != elements->second.toArray().size())
        return fatal(PlistErrorKind::NotKeyedArchive,
                     QStringLiteral("a dictionary record without matching \"NS.keys\" and \"NS.objects\""));
    const PlistArray& keyRefs = keys->second.toArray();
    const PlistArray& valueRefs = elements->second.toArray();
    ArchiveDictionary values;
    for (std::size_t i = 0; i < keyRefs.size(); ++i) {
        if (keyRefs[i].type() != PlistValue::Type::Uid || valueRefs[i].type() != PlistValue::Type::Uid)
            return fatal(PlistErrorKind::NotKeyedArchive,
                         QStringLiteral("a dictionary entry that is no reference"));
        // Keys are decoded against an allow-list holding only NSString. A bare string also passes,
        // because bare values skip the allow-list.
        PlistResult<ArchiveValue> key = decodeReference(keyRefs[i].toUid(), {ka::stringClass}, depth + 1);
        // Unlike with array elements, a failing key or value fails the whole dictionary.
        if (!key)
            return key.error();
        // A key that decodes to nil or to a bare integer is refused here. This error is not fatal.
        if (key.value().type() != ArchiveValue::Type::String)
            return PlistError{PlistErrorKind::TypeMismatch,
                              QStringLiteral("a dictionary key that is not text")};
        PlistResult<ArchiveValue> value = decodeReference(valueRefs[i].toUid(), allowed, depth + 1);
        if (!value)
            return value.error();
        // When a key appears twice, the last value wins.
        values.insert_or_assign(key.value().toString(), std::move(value).value());
    }
    return ArchiveValue::dictionary(std::move(values));
}

bool KeyedUnarchiver::containsKey(const QString& key) const {
    // Without a current record, as outside a decode function, every key is absent.
    return m_record && m_record->count(key) > 0;
}

QStringList KeyedUnarchiver::unknownKeys(const QStringList& known) const {
    QStringList unknown;
    if (!m_record)
        return unknown;
    // $class is present in every record but is not a field, so it is never reported.
    for (const auto& [key, value] : *m_record) {
        if (key != ka::classKey && !known.contains(key))
            unknown.append(key);
    }
    return unknown;
}

// Returns either the value stored inline or the table entry its UID points to, so a field reads
// the same whichever way it was written.
PlistResult<PlistValue> KeyedUnarchiver::scalarField(const QString& key) {
    if (m_fatal)
        return *m_fatal;
    if (!m_record || !m_record->count(key))
        return PlistError{PlistErrorKind::MissingValue, QStringLiteral("no value for \"%1\"").arg(key)};
    const PlistValue& value = m_record->at(key);
    // The writer stores integers, booleans and reals inline, so such fields end here.
    if (value.type() != PlistValue::Type::Uid)
        return value;
    const quint64 uid = value.toUid();
    // A nil reference gives MissingValue rather than a fatal error, so the unarchive continues.
    if (uid == 0)
        return PlistError{PlistErrorKind::MissingValue, QStringLiteral("\"%1\" is nil").arg(key)};
    if (uid >= m_objects.size())
        return fatal(PlistErrorKind::BadReference,
                     QStringLiteral("\"%1\" refers outside the object table").arg(key));
    return m_objects[uid];
}

// Unlike scalarField, this requires a reference and returns UID 0 as it is, for the caller to read
// as nil.
PlistResult<quint64> KeyedUnarchiver::referenceField(const QString& key) {
    if (m_fatal)
        return *m_fatal;
    if (!m_record || !m_record->count(key))
        return PlistError{PlistErrorKind::MissingValue, QStringLiteral("no value for \"%1\"").arg(key)};
    const PlistValue& value = m_record->at(key);
    if (value.type() != PlistValue::Type::Uid)
        return typeMismatch(key, "an object reference");
    return value.toUid();
}

PlistResult<qint64> KeyedUnarchiver::decodeInteger(const QString& key) {
    PlistResult<PlistValue> value = scalarField(key);
    if (!value)
        return value.error();
    // A real is accepted when its truncated value fits. For example, 2.0 reads as 2, while a
    // string gives a type mismatch.
    if (std::optional<qint64> integer = integerOf(value.value()))
        return *integer;
    return typeMismatch(key, "an integer");
}

PlistResult<bool> KeyedUnarchiver::decodeBool(const QString& key) {
    PlistResult<PlistValue> value = scalarField(key);
    if (!value)
        return value.error();
    if (value.value().type() == PlistValue::Type::Boolean)
        return value.value().toBool();
    // An integer counts as a boolean: 0 is false and any other value is true.
    if (value.value().type() == PlistValue::Type::Integer)
        return value.value().toInteger() != 0;
    return typeMismatch(key, "a boolean");
}

PlistResult<double> KeyedUnarchiver::decodeReal(const QString& key) {
    PlistResult<PlistValue> value = scalarField(key);
    if (!value)
        return value.error();
    if (value.value().type() == PlistValue::Type::Real)
        return value.value().toReal();
    // Integers widen to double, and integers of large magnitude may round.
    if (value.value().type() == PlistValue::Type::Integer)
        return double(value.value().toInteger());
    return typeMismatch(key, "a number");
}

// Text, data and dates may be stored bare or as a record of their class; a record of
// any other class is a type mismatch for these calls and is left undecoded.
PlistResult<ArchiveValue> KeyedUnarchiver::decodeTyped(const QString& key, const QString& className,
                                                       ArchiveValue::Type type) {
    PlistResult<quint64> uid = referenceField(key);
    if (!uid)
        return uid.error();
    // Nil fails as a missing value here, before any allow-list is applied.
    if (uid.value() == 0)
        return PlistError{PlistErrorKind::MissingValue, QStringLiteral("\"%1\" is nil").arg(key)};
    if (uid.value() >= m_objects.size())
        return fatal(PlistErrorKind::BadReference,
                     QStringLiteral("\"%1\" refers outside the object table").arg(key));
    const PlistValue& stored = m_objects[uid.value()];
    // A record of another class is refused here with a non-fatal TypeMismatch. Passed on to
    // decodeReference, it would instead fail the allow-list, and ClassNotAllowed is fatal.
    if (stored.type() == PlistValue::Type::Dictionary) {
        PlistResult<QString> recorded = recordClassName(stored.toDictionary());
        if (!recorded)
            return recorded.error();
        // Mutable variants pass, because builtinBase maps them to their base name.
        if (builtinBase(recorded.value()) != className)
            return PlistError{PlistErrorKind::TypeMismatch,
                              QStringLiteral("\"%1\" holds a %2").arg(key, recorded.value())};
    }
    // The value is decoded one level below the current object, with an allow-list holding only the
    // expected base class.
    PlistResult<ArchiveValue> value = decodeReference(uid.value(), {className}, m_depth + 1);
    // Bare values skip the allow-list, so a bare value of the wrong kind, such as a bare integer
    // under a string key, is caught here instead.
    if (value && value.value().type() != type)
        return PlistError{PlistErrorKind::TypeMismatch, QStringLiteral("\"%1\" has another type").arg(key)};
    return value;
}

PlistResult<QString> KeyedUnarchiver::decodeString(const QString& key) {
    PlistResult<ArchiveValue> value = decodeTyped(key, ka::stringClass, ArchiveValue::Type::String);
    if (!value)
        return value.error();
    return value.value().toString();
}

PlistResult<QByteArray> KeyedUnarchiver::decodeData(const QString& key) {
    PlistResult<ArchiveValue> value = decodeTyped(key, ka::dataClass, ArchiveValue::Type::Data);
    if (!value)
        return value.error();
    return value.value().toData();
}

PlistResult<PlistDate> KeyedUnarchiver::decodeDate(const QString& key) {
    PlistResult<ArchiveValue> value = decodeTyped(key, ka::dateClass, ArchiveValue::Type::Date);
    if (!value)
        return value.error();
    return value.value().toDate();
}

PlistResult<ArchiveValue> KeyedUnarchiver::decodeObject(const QString& key,
                                                        const QStringList& allowedClasses) {
    PlistResult<quint64> uid = referenceField(key);
    if (!uid)
        return uid.error();
    // UID 0 returns nil, so an unset object field reads as a null value rather than as an error.
    return decodeReference(uid.value(), allowedClasses, m_depth + 1);
}

PlistResult<ArchiveArray> KeyedUnarchiver::decodeArray(const QString& key,
                                                       const QStringList& allowedElementClasses) {
    // NSArray is added so the array record itself passes. Its elements are checked against the
    // same combined list, so they may be arrays too.
    PlistResult<ArchiveValue> value = decodeObject(key, allowedElementClasses + QStringList{ka::arrayClass});
    if (!value)
        return value.error();
    // A bare value or an object of an allowed class decodes without error but is not an array,
    // which gives a non-fatal mismatch.
    if (value.value().type() != ArchiveValue::Type::Array)
        return typeMismatch(key, "an array");
    return value.value().toArray();
}

PlistResult<ArchiveDictionary> KeyedUnarchiver::decodeDictionary(const QString& key,
                                                                 const QStringList& allowedValueClasses) {
    PlistResult<ArchiveValue> value =
        decodeObject(key, allowedValueClasses + QStringList{ka::dictionaryClass});
    if (!value)
        return value.error();
    if (value.value().type() != ArchiveValue::Type::Dictionary)
        return typeMismatch(key, "a dictionary");
    return value.value().toDictionary();
}

} // namespace platform
