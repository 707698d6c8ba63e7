#include "VellumParser/packedtext.h"

#include <lz4.h>

#include <QtEndian>
#include <memory>

#include "VellumParser/documentlimit.h"

namespace packedtext {

namespace {

constexpr qsizetype sizeBytes = 4;
// An LZ4 block gives at most about 255 bytes for each of its own.
constexpr qsizetype mostBytesPerPackedByte = 256;

std::optional<qsizetype> unpackedSize(QByteArrayView packed) {
    if (packed.size() <= sizeBytes)
        return std::nullopt;
    const auto size = qsizetype(qFromLittleEndian<quint32>(packed.data()));
    if (size == 0 || size > maximumUnpackedBytes() ||
        size > (packed.size() - sizeBytes) * mostBytesPerPackedByte)
        return std::nullopt;
    return size;
}

} // namespace

qsizetype maximumUnpackedBytes() {
    // Windows-1252 bytes take at most three bytes each in UTF-8.
    return 3 * maximumFeedDocumentBytes;
}

std::optional<QByteArray> pack(QByteArrayView text) {
    if (text.isEmpty() || text.size() > maximumUnpackedBytes())
        return std::nullopt;
    // One state per thread: the parse packs every article of a feed in a row.
    thread_local const std::unique_ptr<char[]> state(new char[size_t(LZ4_sizeofState())]);
    const int bound = LZ4_compressBound(int(text.size()));
    QByteArray packed(sizeBytes + bound, Qt::Uninitialized);
    qToLittleEndian<quint32>(quint32(text.size()), packed.data());
    const int size = LZ4_compress_fast_extState(state.get(), text.data(), packed.data() + sizeBytes,
                                                int(text.size()), bound, 1);
    if (size <= 0 || sizeBytes + size >= text.size())
        return std::nullopt;
    packed.truncate(sizeBytes + size);
    packed.squeeze();
    return packed;
}

bool isWellFormed(QByteArrayView packed) {
    return unpackedSize(packed).has_value();
}

std::optional<QByteArray> unpack(QByteArrayView packed) {
    const std::optional<qsizetype> size = unpackedSize(packed);
    if (!size)
        return std::nullopt;
    QByteArray text(*size, Qt::Uninitialized);
    const int written = LZ4_decompress_safe(packed.data() + sizeBytes, text.data(),
                                            int(packed.size() - sizeBytes), int(text.size()));
    if (written != *size)
        return std::nullopt;
    return text;
}

} // namespace packedtext
