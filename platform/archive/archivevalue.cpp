/*
 * Implements a tagged value for keyed archives: a type tag alongside variant storage, built only
 * through one named constructor per type. Arrays and dictionaries live behind shared pointers to
 * const, so copies of a value share one immutable container. Accessors never fail on a wrong type:
 * they return zero, false, an empty date, null, or a reference to a static empty container.
 * Equality checks tags first, then compares contents.
 */
#include "platform/archive/archivevalue.h"

#include "platform/archive/keyedarchivable.h"

namespace platform {

namespace {

// One function-local static per type gives accessors a reference that stays valid for the whole
// program, whatever value they were called on.
template <typename T> const T& emptyValue() {
    static const T value{};
    return value;
}

} // namespace

ArchiveValue ArchiveValue::boolean(bool value) {
    return {Type::Boolean, value};
}
ArchiveValue ArchiveValue::integer(qint64 value) {
    return {Type::Integer, value};
}
ArchiveValue ArchiveValue::real(double value) {
    return {Type::Real, value};
}
ArchiveValue ArchiveValue::string(QString value) {
    return {Type::String, std::move(value)};
}
ArchiveValue ArchiveValue::data(QByteArray value) {
    return {Type::Data, std::move(value)};
}
ArchiveValue ArchiveValue::date(PlistDate value) {
    return {Type::Date, value};
}

// The container is moved into a shared pointer to const. Copying the value then copies only the
// pointer, and no holder can change the contents.
ArchiveValue ArchiveValue::array(ArchiveArray values) {
    return {Type::Array, std::make_shared<const ArchiveArray>(std::move(values))};
}

ArchiveValue ArchiveValue::dictionary(ArchiveDictionary values) {
    return {Type::Dictionary, std::make_shared<const ArchiveDictionary>(std::move(values))};
}

// A null object yields a default-constructed value, so this constructor never produces an Object
// tag with a null pointer.
ArchiveValue ArchiveValue::object(std::shared_ptr<KeyedArchivable> value) {
    if (!value)
        return {};
    return {Type::Object, std::move(value)};
}

// A non-Boolean value reads as false, just like a Boolean holding false.
bool ArchiveValue::toBool() const {
    return m_type == Type::Boolean && std::get<bool>(m_storage);
}
qint64 ArchiveValue::toInteger() const {
    return m_type == Type::Integer ? std::get<qint64>(m_storage) : 0;
}
double ArchiveValue::toReal() const {
    return m_type == Type::Real ? std::get<double>(m_storage) : 0.0;
}
PlistDate ArchiveValue::toDate() const {
    return m_type == Type::Date ? std::get<PlistDate>(m_storage) : PlistDate{};
}

const QString& ArchiveValue::toString() const {
    return m_type == Type::String ? std::get<QString>(m_storage) : emptyValue<QString>();
}

const QByteArray& ArchiveValue::toData() const {
    return m_type == Type::Data ? std::get<QByteArray>(m_storage) : emptyValue<QByteArray>();
}

const ArchiveArray& ArchiveValue::toArray() const {
    return m_type == Type::Array ? *std::get<std::shared_ptr<const ArchiveArray>>(m_storage)
                                 : emptyValue<ArchiveArray>();
}

const ArchiveDictionary& ArchiveValue::toDictionary() const {
    return m_type == Type::Dictionary ? *std::get<std::shared_ptr<const ArchiveDictionary>>(m_storage)
                                      : emptyValue<ArchiveDictionary>();
}

std::shared_ptr<KeyedArchivable> ArchiveValue::toObject() const {
    return m_type == Type::Object ? std::get<std::shared_ptr<KeyedArchivable>>(m_storage) : nullptr;
}

// Returns a pointer into the shared dictionary, valid while any value still holds that dictionary.
// It is null both for non-dictionaries and for absent keys.
const ArchiveValue* ArchiveValue::find(const QString& key) const {
    if (m_type != Type::Dictionary)
        return nullptr;
    const auto& entries = toDictionary();
    auto it = entries.find(key);
    return it == entries.end() ? nullptr : &it->second;
}

// Arrays and dictionaries are compared element by element; comparing the storage would compare
// shared pointers, and two equal containers built apart would differ. Objects fall to the default
// branch and compare by pointer identity.
bool ArchiveValue::operator==(const ArchiveValue& other) const {
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case Type::Array:
        return toArray() == other.toArray();
    case Type::Dictionary:
        return toDictionary() == other.toDictionary();
    default:
        return m_storage == other.m_storage;
    }
}

} // namespace platform
