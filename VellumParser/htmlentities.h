#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// Replaces HTML character references with their characters: named ones
// ("&amp;", and the few legacy names such as "&nbsp" that HTML accepts without
// ';' when neither a letter, a digit nor '=' follows), decimal ("&#38;") and
// hexadecimal ("&#x26;") ones, the ';' being optional for numeric references.
// A reference the decoder does not know stays as written. Numeric references to
// U+0000, surrogates or beyond U+10FFFF become U+FFFD, and 0x80-0x9F are read as
// Windows-1252, as browsers do. Pure function, any thread.
[[nodiscard]] QString decodeHTMLCharacterReferences(const QString& text);
// The same, written over `text` itself when nothing else shares it (a decoded
// reference is never longer than the reference), without a second buffer.
[[nodiscard]] QString decodeHTMLCharacterReferences(QString&& text);

// Writes `text` as pure ASCII HTML text: '&', '<', '>', '"' and '\'' and every
// character outside ASCII become character references. Pure function, any thread.
[[nodiscard]] QString encodeHTMLCharacterReferences(const QString& text);

// The characters of the named reference `name` (given without '&' and ';'), or
// no value for a name HTML does not define.
[[nodiscard]] std::optional<QString> htmlNamedReference(QStringView name);
