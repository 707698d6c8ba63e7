#include "platform/archive/plistvalue.h"

#include <cmath>

namespace platform {

namespace {

const QDateTime& referenceDate() {
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

template <typename T> const T& emptyValue() {
    static const T value{};
    return value;
}

} // namespace

PlistDate PlistDate::fromDateTime(const QDateTime& dateTime) {
    return {double(referenceDate().msecsTo(dateTime)) / 1000.0};
}

QDateTime PlistDate::toDateTime() const {
    // Beyond a few hundred thousand years the conversion to milliseconds would overflow.
    constexpr double limitMs = 1e16;
    const double ms = secondsSinceReferenceDate * 1000.0;
    if (!std::isfinite(ms) || std::abs(ms) > limitMs)
        return {};
    return referenceDate().addMSecs(qint64(ms));
}

PlistValue PlistValue::boolean(bool value) {
    return {Type::Boolean, value};
}
PlistValue PlistValue::integer(qint64 value) {
    return {Type::Integer, value};
}
PlistValue PlistValue::real(double value) {
    return {Type::Real, value};
}
PlistValue PlistValue::string(QString value) {
    return {Type::String, std::move(value)};
}
PlistValue PlistValue::data(QByteArray value) {
    return {Type::Data, std::move(value)};
}
PlistValue PlistValue::date(PlistDate value) {
    return {Type::Date, value};
}
PlistValue PlistValue::uid(quint64 value) {
    return {Type::Uid, value};
}

PlistValue PlistValue::array(PlistArray values) {
    return {Type::Array, std::make_shared<const PlistArray>(std::move(values))};
}

PlistValue PlistValue::dictionary(PlistDictionary values) {
    return {Type::Dictionary, std::make_shared<const PlistDictionary>(std::move(values))};
}

bool PlistValue::toBool() const {
    return m_type == Type::Boolean && std::get<bool>(m_storage);
}
qint64 PlistValue::toInteger() const {
    return m_type == Type::Integer ? std::get<qint64>(m_storage) : 0;
}
double PlistValue::toReal() const {
    return m_type == Type::Real ? std::get<double>(m_storage) : 0.0;
}
quint64 PlistValue::toUid() const {
    return m_type == Type::Uid ? std::get<quint64>(m_storage) : 0;
}
PlistDate PlistValue::toDate() const {
    return m_type == Type::Date ? std::get<PlistDate>(m_storage) : PlistDate{};
}

const QString& PlistValue::toString() const {
    return m_type == Type::String ? std::get<QString>(m_storage) : emptyValue<QString>();
}

const QByteArray& PlistValue::toData() const {
    return m_type == Type::Data ? std::get<QByteArray>(m_storage) : emptyValue<QByteArray>();
}

const PlistArray& PlistValue::toArray() const {
    return m_type == Type::Array ? *std::get<std::shared_ptr<const PlistArray>>(m_storage)
                                 : emptyValue<PlistArray>();
}

const PlistDictionary& PlistValue::toDictionary() const {
    return m_type == Type::Dictionary ? *std::get<std::shared_ptr<const PlistDictionary>>(m_storage)
                                      : emptyValue<PlistDictionary>();
}

const PlistValue* PlistValue::find(const QString& key) const {
    if (m_type != Type::Dictionary)
        return nullptr;
    const auto& entries = toDictionary();
    auto it = entries.find(key);
    return it == entries.end() ? nullptr : &it->second;
}

bool PlistValue::operator==(const PlistValue& other) const {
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

const char* plistTypeName(PlistValue::Type type) {
    switch (type) {
    case PlistValue::Type::Null:
        return "null";
    case PlistValue::Type::Boolean:
        return "boolean";
    case PlistValue::Type::Integer:
        return "integer";
    case PlistValue::Type::Real:
        return "real";
    case PlistValue::Type::String:
        return "string";
    case PlistValue::Type::Data:
        return "data";
    case PlistValue::Type::Date:
        return "date";
    case PlistValue::Type::Array:
        return "array";
    case PlistValue::Type::Dictionary:
        return "dictionary";
    case PlistValue::Type::Uid:
        return "uid";
    }
    return "unknown";
}

} // namespace platform
