#pragma once

#include <QString>
#include <optional>

// The text as a whole decimal integer: an optional sign and digits, nothing else
// (no blanks). None for anything else and for values beyond 64 bits.
[[nodiscard]] std::optional<qint64> strictDecimalInteger(const QString& text);

// The leading integer of the text: blanks skipped, an optional sign, then the digits
// up to the first other character; 0 when there are none. Saturates at the 64-bit
// limits instead of overflowing.
[[nodiscard]] qint64 leadingDecimalInteger(const QString& text);
