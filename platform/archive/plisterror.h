#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace platform {

// Why a property list or keyed archive could not be read or written. The first
// group comes from the property-list layer, the second from the keyed-archive layer.
enum class PlistErrorKind {
    TooLarge,        // input over the byte cap
    Malformed,       // not a property list: truncated, corrupt, unknown format
    TooDeep,         // nesting over the depth cap
    TooManyNodes,    // more values than the node cap (shared subtrees count each time)
    Unencodable,     // a value the binary writer cannot represent
    NotKeyedArchive, // a property list, but not in the keyed-archive layout
    BadReference,    // an object reference outside the object table or to the wrong thing
    Cycle,           // an object that contains itself
    UnknownClass,    // a class name nobody registered
    ClassNotAllowed, // a known class outside the allow-list of the decoding call
    MissingValue,    // no value under the key
    TypeMismatch,    // a value of another type than the call asks for
};

[[nodiscard]] const char* plistErrorKindName(PlistErrorKind kind);

struct PlistError {
    PlistErrorKind kind = PlistErrorKind::Malformed;
    QString message;

    // "<kind>: <message>", for the one-line failure reports of the callers.
    [[nodiscard]] QString description() const;
};

// A value or the error that stopped it.
template <typename T> class PlistResult {
  public:
    PlistResult(T value) : m_value(std::move(value)) {}
    PlistResult(PlistError error) : m_error(std::move(error)) {}

    [[nodiscard]] bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    [[nodiscard]] const T& value() const& { return *m_value; }
    [[nodiscard]] T& value() & { return *m_value; }
    [[nodiscard]] T&& value() && { return std::move(*m_value); }
    [[nodiscard]] T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }
    [[nodiscard]] const PlistError& error() const { return m_error; }

  private:
    std::optional<T> m_value;
    PlistError m_error;
};

} // namespace platform
