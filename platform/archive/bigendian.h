#pragma once

#include <QByteArray>
#include <QtGlobal>

// Binary property lists store counts, offsets and references as unsigned big-endian
// integers of 1, 2, 4 or 8 bytes; the writer, the reader, the checker and the salvage
// must agree on them to the byte.
namespace platform::bigendian {

// The fewest of those sizes that hold `value`.
[[nodiscard]] constexpr int bytesFor(quint64 value) {
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFFFFFF)
        return 4;
    return 8;
}

inline void append(QByteArray& out, quint64 value, int size) {
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
        out += char((value >> shift) & 0xFF);
}

// The caller has checked that `size` bytes are there.
[[nodiscard]] inline quint64 read(const uchar* data, int size) {
    quint64 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | data[i];
    return value;
}

} // namespace platform::bigendian
