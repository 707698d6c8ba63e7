#pragma once

#include <QString>

// Replaces named, decimal and hexadecimal HTML character references by their
// characters; unknown references stay as written.
[[nodiscard]] QString decodeHTMLCharacterReferences(const QString& text);
[[nodiscard]] QString encodeHTMLCharacterReferences(const QString& text);
