/*
 * Converts between QDateTime and a count of seconds from 2001-01-01 00:00 UTC, the reference date
 * of property-list dates, and names each value type.
 */
#include "platform/archive/plistvalue.h"

#include <cmath>

namespace platform {

namespace {

const QDateTime& referenceDate() {
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

} // namespace

PlistDate PlistDate::fromDateTime(const QDateTime& dateTime) {
    // Precision is in milliseconds: 1.5 s after the reference date gives 1.5.
    return {double(referenceDate().msecsTo(dateTime)) / 1000.0};
}

QDateTime PlistDate::toDateTime() const {
    // Beyond a few hundred thousand years the conversion to milliseconds would overflow.
    constexpr double limitMs = 1e16;
    const double ms = secondsSinceReferenceDate * 1000.0;
    // Non-finite or too distant values give an invalid QDateTime.
    if (!std::isfinite(ms) || std::abs(ms) > limitMs)
        return {};
    // The cast drops the fraction toward zero, so 1.2345 s becomes 1234 ms.
    return referenceDate().addMSecs(qint64(ms));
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
    // Reached only for a value outside the enumerators.
    return "unknown";
}

} // namespace platform
