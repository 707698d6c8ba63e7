/*
 * Wraps the feed codec's bytes in a 20-byte header: four magic bytes, then the text's size and
 * checksum as little-endian 64-bit integers. decode checks the magic and a positive size, then
 * hands the rest to the codec.
 */
#include "model/parsedfeedfile.h"

#include <QtEndian>

#include "VellumParser/vellumfeedcodec.h"

namespace {

constexpr QByteArrayView magic("NDPF");
// Made up of 4 magic bytes, 8 for the size and 8 for the checksum. The offsets 4 and 12 in decode
// follow from this layout.
constexpr qsizetype headerBytes = 4 + 8 + 8;

} // namespace

std::optional<QByteArray> parsedfeedfile::encode(const VellumFeed& feed,
                                                 const validatorsfile::TextStamp& text) {
    // decode rejects a non-positive size, so encode refuses to write one.
    if (text.size <= 0)
        return std::nullopt;
    QByteArray header;
    header.reserve(headerBytes);
    header.append(magic);
    char number[8];
    qToLittleEndian<qint64>(text.size, number);
    header.append(number, 8);
    qToLittleEndian<qint64>(text.checksum, number);
    header.append(number, 8);
    std::optional<QByteArray> bytes = vellumfeedcodec::encode(feed, std::move(header));
    // Held until the save writes it: shrunk in place, not copied.
    if (bytes)
        bytes->squeeze();
    return bytes;
}

std::optional<parsedfeedfile::Decoded> parsedfeedfile::decode(QByteArrayView bytes) {
    if (bytes.size() < headerBytes || bytes.first(magic.size()) != magic)
        return std::nullopt;
    Decoded decoded;
    // Both numbers are read at fixed offsets; the check on size above guarantees all 20 header
    // bytes are present.
    decoded.text.size = qsizetype(qFromLittleEndian<qint64>(bytes.data() + 4));
    decoded.text.checksum = qFromLittleEndian<qint64>(bytes.data() + 12);
    if (decoded.text.size <= 0)
        return std::nullopt;
    decoded.feed = vellumfeedcodec::decode(bytes.sliced(headerBytes));
    if (!decoded.feed)
        return std::nullopt;
    return decoded;
}
