/*
 * Builds a PlistValue tree from binary property list bytes that the structure check has already
 * accepted. BinaryPlistReader reads the trailer in its constructor without validating it. read
 * then decodes each object by its marker byte and recurses into arrays and dictionaries through
 * their references. Strings, data and containers are cached by object index once complete, so
 * later references get the stored value. The first failure is kept in m_error; after it, every
 * read returns an empty value and run reports the error instead of the partial tree.
 */
#include "platform/archive/binaryplistreader.h"

#include <QStringDecoder>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/archive/bigendian.h"

namespace platform {

namespace {

constexpr qsizetype trailerSize = 32;

class BinaryPlistReader {
  public:
    explicit BinaryPlistReader(QByteArrayView bytes)
        : m_data(reinterpret_cast<const uchar*>(bytes.data())), m_size(bytes.size()) {
        // These reads and the offsets taken from the table rely on checkBinaryPlistStructure
        // having accepted the same bytes.
        const qsizetype trailer = m_size - trailerSize;
        m_offsetSize = m_data[trailer + 6];
        m_refSize = m_data[trailer + 7];
        m_objectCount = readBigEndian(trailer + 8, 8);
        m_topObject = readBigEndian(trailer + 16, 8);
        m_tableOffset = qsizetype(readBigEndian(trailer + 24, 8));
        // One empty cache slot per object index.
        m_shared.resize(m_objectCount);
    }

    PlistResult<PlistValue> run() {
        PlistValue value = read(m_topObject);
        if (m_error)
            return *m_error;
        return value;
    }

  private:
    quint64 readBigEndian(qsizetype position, int size) const {
        return bigendian::read(m_data + position, size);
    }

    // Only the first failure is recorded. The empty value returned lets callers unwind without
    // checking further.
    PlistValue fail(const char* message) {
        if (!m_error)
            m_error = PlistError{PlistErrorKind::Malformed, QString::fromLatin1(message)};
        return {};
    }

    // Tests whether `length` bytes from `position` end at or before the offset table. Checking
    // position first keeps the subtraction non-negative, and comparing as quint64 avoids computing
    // position + length.
    bool has(qsizetype position, quint64 length) const {
        return position <= m_tableOffset && length <= quint64(m_tableOffset - position);
    }

    // The count in a marker's low nibble, or in the integer object after it.
    std::optional<quint64> count(uchar marker, qsizetype& position) {
        if ((marker & 0xF) != 0xF)
            return marker & 0xF;
        if (!has(position, 1))
            return std::nullopt;
        const uchar countMarker = m_data[position++];
        // A low nibble above 3 gives more than 8 bytes and is refused; for example, 0x10 0x14
        // yields 20.
        const int size = 1 << (countMarker & 0xF);
        if ((countMarker >> 4) != 0x1 || size > 8 || !has(position, quint64(size)))
            return std::nullopt;
        const quint64 value = readBigEndian(position, size);
        position += size;
        return value;
    }

    // The bits are copied, not converted: 4 bytes hold a float's bit pattern, widened on return,
    // and 8 bytes hold a double's. memcpy avoids an aliasing cast.
    double readDouble(qsizetype position, int size) const {
        const quint64 bits = readBigEndian(position, size);
        if (size == 4) {
            float value = 0;
            const auto narrow = quint32(bits);
            std::memcpy(&value, &narrow, sizeof value);
            return value;
        }
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    PlistValue read(quint64 object) {
        if (m_error)
            return {};
        // A cached string, data or container is returned as is. Scalars are never cached and are
        // decoded again at each reference.
        if (m_shared[object])
            return *m_shared[object];
        qsizetype position =
            qsizetype(readBigEndian(m_tableOffset + qsizetype(object) * m_offsetSize, m_offsetSize));
        const uchar marker = m_data[position++];
        const int low = marker & 0xF;
        // The marker's high nibble is the type, and its low nibble is a size exponent or a count.
        switch (marker >> 4) {
        case 0x0:
            if (marker == 0x08 || marker == 0x09)
                return PlistValue::boolean(marker == 0x09);
            return fail("unsupported value type");
        case 0x1: {
            // Marker 0x12 holds 4 bytes and 0x13 holds 8. Values narrower than 8 bytes are
            // zero-extended, so a 1-byte 0xFF reads as 255.
            const int size = 1 << low;
            if (size > 16 || !has(position, quint64(size)))
                return fail("truncated integer");
            // 128-bit integers were checked to fit 64 bits; their low half is the value.
            return PlistValue::integer(
                qint64(readBigEndian(position + (size == 16 ? 8 : 0), size == 16 ? 8 : size)));
        }
        // Only 0x22 (4 bytes) and 0x23 (8 bytes) are accepted.
        case 0x2: {
            const int size = 1 << low;
            if ((size != 4 && size != 8) || !has(position, quint64(size)))
                return fail("bad real");
            return PlistValue::real(readDouble(position, size));
        }
        case 0x3:
            if (marker != 0x33 || !has(position, 8))
                return fail("bad date");
            return PlistValue::date(PlistDate{readDouble(position, 8)});
        case 0x4: {
            const auto length = count(marker, position);
            if (!length || !has(position, *length))
                return fail("data runs past the object area");
            return remember(object,
                            PlistValue::data(QByteArray(reinterpret_cast<const char*>(m_data + position),
                                                        qsizetype(*length))));
        }
        case 0x5: {
            const auto length = count(marker, position);
            if (!length || !has(position, *length))
                return fail("string runs past the object area");
            const QByteArrayView text(reinterpret_cast<const char*>(m_data + position), qsizetype(*length));
            // Meant to be ASCII; anything else is taken as UTF-8 with no mark dropped.
            if (isAscii(text))
                return remember(object, PlistValue::string(QString::fromLatin1(text)));
            return remember(object, PlistValue::string(m_utf8.decode(text)));
        }
        case 0x6: {
            const auto length = count(marker, position);
            // Bounding the length by half the object area first keeps length * 2 from overflowing.
            if (!length || *length > quint64(m_tableOffset) / 2 || !has(position, *length * 2))
                return fail("string runs past the object area");
            QString text(qsizetype(*length), Qt::Uninitialized);
            char16_t* out = reinterpret_cast<char16_t*>(text.data());
            // Each UTF-16 unit is stored big-endian and copied unchanged, with no validation of
            // surrogate pairs.
            for (quint64 i = 0; i < *length; ++i)
                out[i] = char16_t(readBigEndian(position + qsizetype(2 * i), 2));
            return remember(object, PlistValue::string(std::move(text)));
        }
        // A UID holds low + 1 bytes and is not cached.
        case 0x8:
            if (!has(position, quint64(low) + 1))
                return fail("truncated UID");
            return PlistValue::uid(readBigEndian(position, low + 1));
        // Both set types are read as arrays.
        case 0xA:
        case 0xB:
        case 0xC:
            // A container is cached only after all its children are read. This relies on the
            // structure check having refused cycles, which would otherwise recurse without end.
            return remember(object, readArray(marker, position));
        case 0xD:
            return remember(object, readDictionary(marker, position));
        default:
            return fail("unsupported value type");
        }
    }

    // Containers, texts and data are kept once read, so a shared one is shared in
    // memory too instead of copied at each place.
    PlistValue remember(quint64 object, PlistValue value) {
        m_shared[object] = value;
        return value;
    }

    static bool isAscii(QByteArrayView text) {
        for (const char c : text) {
            if (uchar(c) >= 0x80)
                return false;
        }
        return true;
    }

    // The structure check already bounded every reference list and reference.
    PlistValue readArray(uchar marker, qsizetype position) {
        const auto size = count(marker, position);
        if (!size)
            return fail("bad count");
        PlistArray items;
        // The structure check bounded size by the number of references that fit in the object
        // area, which bounds this reservation.
        items.reserve(*size);
        for (quint64 i = 0; i < *size && !m_error; ++i)
            items.push_back(read(readBigEndian(position + qsizetype(i) * m_refSize, m_refSize)));
        return PlistValue::array(std::move(items));
    }

    PlistValue readDictionary(uchar marker, qsizetype position) {
        const auto size = count(marker, position);
        if (!size)
            return fail("bad count");
        PlistDictionary entries;
        // All keys come first, then all values, each list taking size * refSize bytes.
        const qsizetype values = position + qsizetype(*size) * m_refSize;
        // A repeated key keeps the value of its last occurrence, because insert_or_assign
        // overwrites.
        for (quint64 i = 0; i < *size && !m_error; ++i) {
            const PlistValue key = read(readBigEndian(position + qsizetype(i) * m_refSize, m_refSize));
            PlistValue value = read(readBigEndian(values + qsizetype(i) * m_refSize, m_refSize));
            // Both key and value are read before the type test, so if reading the value failed,
            // its error is the one kept.
            if (key.type() != PlistValue::Type::String)
                return fail("dictionary key that is not a string");
            // Keys arrive sorted from most writers, so the hint makes this linear.
            entries.insert_or_assign(entries.end(), key.toString(), std::move(value));
        }
        return PlistValue::dictionary(std::move(entries));
    }

    const uchar* m_data;
    qsizetype m_size;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_objectCount = 0;
    quint64 m_topObject = 0;
    qsizetype m_tableOffset = 0;
    std::vector<std::optional<PlistValue>> m_shared;
    // Stateless, so each decode starts fresh, with nothing carried over from the previous string.
    QStringDecoder m_utf8{QStringDecoder::Utf8,
                          QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
    // Once this is set, read returns empty values and the container loops stop.
    std::optional<PlistError> m_error;
};

} // namespace

// The limits are not consulted here; depth and node count were bounded by the structure check.
PlistResult<PlistValue> readBinaryPropertyList(QByteArrayView bytes, const PlistLimits&) {
    return BinaryPlistReader(bytes).run();
}

} // namespace platform
