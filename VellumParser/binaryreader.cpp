/*
 * Decodes BinaryWriter's format from arbitrary bytes. take is the single bounds check that every
 * fixed-size read passes through. fail moves the position to the end, so each later take fails and
 * every read returns zero or empty. varint rejects overlong and over-range encodings, so each
 * number has one spelling. count, view and string check lengths against the bytes left before
 * anything is reserved or copied.
 */
#include "VellumParser/binaryreader.h"

#include <QtEndian>
#include <cstring>

void BinaryReader::fail() {
    m_failed = true;
    // With the position at the end, remaining() is 0 and every later take fails.
    m_position = m_end;
}

const char* BinaryReader::take(qsizetype size) {
    if (size > remaining()) {
        fail();
        return nullptr;
    }
    const char* start = m_position;
    m_position += size;
    return start;
}

quint8 BinaryReader::byte() {
    const char* start = take(1);
    return start ? static_cast<quint8>(*start) : 0;
}

bool BinaryReader::boolean() {
    const quint8 value = byte();
    // Only 0 and 1 are accepted; a byte of 2, for example, fails the reader and reads as false.
    if (value > 1)
        fail();
    return value == 1;
}

quint32 BinaryReader::fixed32() {
    const char* start = take(4);
    return start ? qFromLittleEndian<quint32>(start) : 0;
}

quint64 BinaryReader::fixed64() {
    const char* start = take(8);
    return start ? qFromLittleEndian<quint64>(start) : 0;
}

quint64 BinaryReader::varint() {
    quint64 value = 0;
    // Shifts run 0, 7, …, 63, so at most ten bytes are read.
    for (int shift = 0; shift < 64; shift += 7) {
        const quint8 next = byte();
        if (!ok())
            return 0;
        // The tenth byte holds the top bit alone; a last byte of zero after others
        // would be a second spelling of a shorter number.
        if ((shift == 63 && next > 1) || (shift > 0 && next == 0)) {
            fail();
            return 0;
        }
        value |= quint64(next & 0x7f) << shift;
        if ((next & 0x80) == 0)
            return value;
    }
    fail();
    return 0;
}

qint64 BinaryReader::signedVarint() {
    const quint64 zigzag = varint();
    // The term ~(z & 1) + 1 is 0 for even z and all ones for odd z. So 4 decodes to 2, 3 to 1 ^ ~0
    // = -2, and 1 to -1.
    return static_cast<qint64>((zigzag >> 1) ^ (~(zigzag & 1) + 1));
}

std::size_t BinaryReader::count(qsizetype minimumBytes) {
    const quint64 value = varint();
    // For example, with 10 bytes left and minimumBytes 4, at most 2 items pass. minimumBytes must
    // be positive because it is a divisor.
    if (value > quint64(remaining() / minimumBytes)) {
        fail();
        return 0;
    }
    return static_cast<std::size_t>(value);
}

QByteArrayView BinaryReader::view() {
    const std::size_t size = count(1);
    const char* start = take(static_cast<qsizetype>(size));
    return start ? QByteArrayView(start, static_cast<qsizetype>(size)) : QByteArrayView();
}

QByteArray BinaryReader::bytes() {
    const QByteArrayView bytes = view();
    // An empty view gives a null array both on failure and for a zero length.
    return bytes.isEmpty() ? QByteArray() : bytes.toByteArray();
}

QString BinaryReader::string() {
    // 0 for the null string, else the length plus one.
    const quint64 lengthPlusOne = varint();
    if (lengthPlusOne == 0)
        return QString();
    // The length is compared with half the bytes left before it is doubled, so length * 2 neither
    // overflows nor runs past the end, and the take below cannot fail.
    if (lengthPlusOne - 1 > quint64(remaining() / 2)) {
        fail();
        return QString();
    }
    const auto length = static_cast<qsizetype>(lengthPlusOne - 1);
    // An empty text is returned as non-null, keeping it apart from the null text read above.
    if (length == 0)
        return QStringLiteral("");
    const char* start = take(length * 2);
    // Sized and filled in one step: a parse of UTF-8 costs more than this copy.
    QString text(length, Qt::Uninitialized);
    // Copies the little-endian code units straight into the string's buffer.
    qFromLittleEndian<char16_t>(start, length, text.data());
    return text;
}
