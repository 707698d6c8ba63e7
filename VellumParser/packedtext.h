#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// Texts kept packed in memory and in the library's parsed forms: the text's size in four
// bytes (little-endian), then an LZ4 block. Any thread.
namespace packedtext {

// The largest text a packed one may give back: the UTF-8 of the largest document read.
[[nodiscard]] qsizetype maximumUnpackedBytes();

// `text` packed, or nothing when packing would not make it smaller.
[[nodiscard]] std::optional<QByteArray> pack(QByteArrayView text);
// Whether `packed` names a size within the bound and no more than its bytes could give.
// What its block holds is checked only by unpack.
[[nodiscard]] bool isWellFormed(QByteArrayView packed);
// The text, or nothing when `packed` is not well formed or its block does not give
// exactly the size it names.
[[nodiscard]] std::optional<QByteArray> unpack(QByteArrayView packed);

} // namespace packedtext
