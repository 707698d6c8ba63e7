// Feed titles and descriptions reach the character-reference codec unchecked.
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "VellumParser/htmlentities.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString decoded = decodeHTMLCharacterReferences(text);
    // Every reference is longer than what it stands for.
    if (decoded.size() > text.size())
        __builtin_trap();
    // Escaping must leave nothing the decoder would turn into something else.
    // C1 controls are the exception: a reference to one means Windows-1252 to
    // HTML, so "&#x80;" reads back as the euro sign.
    const bool hasC1Control = std::any_of(text.begin(), text.end(),
                                          [](QChar c) { return c.unicode() >= 0x80 && c.unicode() <= 0x9F; });
    if (!hasC1Control && decodeHTMLCharacterReferences(encodeHTMLCharacterReferences(text)) != text)
        __builtin_trap();
    return 0;
}
