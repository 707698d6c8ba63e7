/*
 * Maps each error kind to a short English phrase and joins that phrase with the error's message
 * for one-line reports.
 */
#include "platform/archive/plisterror.h"

namespace platform {

const char* plistErrorKindName(PlistErrorKind kind) {
    switch (kind) {
    case PlistErrorKind::TooLarge:
        return "too large";
    case PlistErrorKind::Malformed:
        return "malformed property list";
    case PlistErrorKind::TooDeep:
        return "nested too deeply";
    case PlistErrorKind::TooManyNodes:
        return "too many values";
    case PlistErrorKind::Unencodable:
        return "cannot be encoded";
    case PlistErrorKind::NotKeyedArchive:
        return "not a keyed archive";
    case PlistErrorKind::BadReference:
        return "bad object reference";
    case PlistErrorKind::Cycle:
        return "reference cycle";
    case PlistErrorKind::UnknownClass:
        return "unknown class";
    case PlistErrorKind::ClassNotAllowed:
        return "class not allowed";
    case PlistErrorKind::MissingValue:
        return "missing value";
    case PlistErrorKind::TypeMismatch:
        return "type mismatch";
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an unchecked
    // integer.
    return "unknown error";
}

QString PlistError::description() const {
    // For example, TypeMismatch with the message "expected string" gives "type mismatch: expected
    // string".
    return QString::fromLatin1(plistErrorKindName(kind)) + QStringLiteral(": ") + message;
}

} // namespace platform
