/*
 * Appends values in BinaryReader's format to one growing byte array. take hands that array to the
 * caller. Texts are written as raw UTF-16 units after a length that also encodes null.
 */
#include "VellumParser/binarywriter.h"

#include <QtEndian>

void BinaryWriter::fixed32(quint32 value) {
    char buffer[4];
    qToLittleEndian(value, buffer);
    m_bytes.append(buffer, sizeof buffer);
}

void BinaryWriter::fixed64(quint64 value) {
    char buffer[8];
    qToLittleEndian(value, buffer);
    m_bytes.append(buffer, sizeof buffer);
}

void BinaryWriter::varint(quint64 value) {
    // Writes seven bits per byte, low bits first, with the high bit set on every byte but the
    // last. For example, 300 gives 0xAC 0x02.
    while (value >= 0x80) {
        byte(static_cast<quint8>(value | 0x80));
        value >>= 7;
    }
    byte(static_cast<quint8>(value));
}

void BinaryWriter::signedVarint(qint64 value) {
    // Zigzag: value >> 63 is all ones for negatives, so -1 becomes 1, 1 becomes 2 and -2 becomes
    // 3. Small magnitudes of either sign stay short.
    varint((static_cast<quint64>(value) << 1) ^ static_cast<quint64>(value >> 63));
}

void BinaryWriter::bytes(QByteArrayView bytes) {
    varint(static_cast<quint64>(bytes.size()));
    m_bytes.append(bytes);
}

void BinaryWriter::string(const QString& text) {
    if (text.isNull()) {
        varint(0);
        return;
    }
    // The length plus one is written so that 0 can mean null; an empty non-null text writes 1.
    varint(static_cast<quint64>(text.size()) + 1);
    const qsizetype start = m_bytes.size();
    // Room for two bytes per unit is made first, then filled in place.
    m_bytes.resize(start + text.size() * 2);
    // Not utf16(): it reallocates a string without a terminator, which is a write to a
    // string the owner's thread may be reading.
    qToLittleEndian<char16_t>(text.constData(), text.size(), m_bytes.data() + start);
}
