#include "platform/archive/binaryplistsalvage.h"

#include <algorithm>
#include <vector>

#include "platform/archive/bigendian.h"
#include "platform/archive/binaryplistcheck.h"
#include "platform/archive/plistreader.h"

namespace platform {

namespace {

constexpr qsizetype headerSize = 8;

using bigendian::bytesFor;

bool isContainer(uchar marker) {
    const int type = marker >> 4;
    return type == 0xA || type == 0xB || type == 0xC || type == 0xD;
}

class CutPlist {
  public:
    CutPlist(QByteArrayView bytes, const PlistLimits& limits)
        : m_bytes(bytes), m_data(reinterpret_cast<const uchar*>(bytes.data())), m_size(bytes.size()),
          m_limits(limits) {}

    std::optional<PlistDictionary> run() {
        qsizetype position = headerSize;
        if (m_size <= headerSize || (m_data[position] >> 4) != 0xD)
            return std::nullopt;
        const auto entries = count(position);
        if (!entries)
            return std::nullopt;
        // The reference size follows from the object count, which went with the trailer.
        // In a dictionary of scalars, distinct keys and at least one value make the count
        // n + 1 to 2n + 1, so two sizes at most; with nested containers the count may need
        // a size neither gives, and the wrong sizes show themselves below.
        std::vector<int> refSizes{bytesFor(*entries + 1)};
        if (bytesFor(2 * *entries + 1) != refSizes.front())
            refSizes.push_back(bytesFor(2 * *entries + 1));
        // A size that shows itself wrong is dropped; two that read differently leave it open.
        std::optional<PlistDictionary> found;
        for (const int refSize : refSizes) {
            const auto read = readWith(refSize, *entries);
            if (!read || read->empty())
                continue;
            if (found && *found != *read)
                return std::nullopt;
            found = read;
        }
        return found.value_or(PlistDictionary{});
    }

  private:
    quint64 readBigEndian(qsizetype position, int size) const {
        return bigendian::read(m_data + position, size);
    }

    // The count after the marker at `position`; moves `position` past both.
    std::optional<quint64> count(qsizetype& position) const {
        const uchar marker = m_data[position++];
        if ((marker & 0xF) != 0xF)
            return marker & 0xF;
        if (position >= m_size)
            return std::nullopt;
        const uchar countMarker = m_data[position++];
        if ((countMarker >> 4) != 0x1 || (countMarker & 0xF) > 3)
            return std::nullopt;
        const int size = 1 << (countMarker & 0xF);
        if (m_size - position < size)
            return std::nullopt;
        const quint64 value = readBigEndian(position, size);
        position += size;
        return value;
    }

    // Where the object at `position` ends; none when it is unknown or runs past the cut.
    std::optional<qsizetype> objectEnd(qsizetype position, int refSize) const {
        const uchar marker = m_data[position];
        const int low = marker & 0xF;
        quint64 length = 0;
        switch (marker >> 4) {
        case 0x0:
            if (marker != 0x00 && marker != 0x08 && marker != 0x09 && marker != 0x0F)
                return std::nullopt;
            ++position;
            break;
        case 0x1:
        case 0x2:
            if ((marker >> 4 == 0x1 && low > 4) || (marker >> 4 == 0x2 && low != 2 && low != 3))
                return std::nullopt;
            ++position;
            length = quint64(1) << low;
            break;
        case 0x3:
            if (marker != 0x33)
                return std::nullopt;
            ++position;
            length = 8;
            break;
        case 0x8:
            ++position;
            length = quint64(low) + 1;
            break;
        default: {
            const int type = marker >> 4;
            const auto items = count(position);
            if (!items || *items > quint64(m_size))
                return std::nullopt;
            if (type == 0x4 || type == 0x5)
                length = *items;
            else if (type == 0x6)
                length = 2 * *items;
            else if (type == 0xA || type == 0xB || type == 0xC)
                length = *items * quint64(refSize);
            else if (type == 0xD)
                length = 2 * *items * quint64(refSize);
            else
                return std::nullopt;
        }
        }
        if (length > quint64(m_size - position))
            return std::nullopt;
        return position + qsizetype(length);
    }

    // The entries readable with one reference size; none when that size shows itself
    // wrong (a reference to the top object, a key that is no text).
    std::optional<PlistDictionary> readWith(int refSize, quint64 entries) const {
        // One index is left for the dictionary built below.
        const quint64 indexCap = refSize >= 8 ? ~quint64(0) : (quint64(1) << (8 * refSize)) - 1;
        const auto maxObjects = std::min<quint64>(indexCap, quint64(m_limits.maxNodes));
        std::vector<qsizetype> offsets;
        qsizetype position = headerSize;
        while (position < m_size && offsets.size() < maxObjects) {
            const auto end = objectEnd(position, refSize);
            if (!end)
                break;
            offsets.push_back(position);
            position = *end;
        }
        if (offsets.empty())
            return PlistDictionary{};
        qsizetype refs = headerSize;
        (void)count(refs);
        std::vector<quint64> keys;
        std::vector<quint64> values;
        for (quint64 i = 0; i < entries; ++i) {
            const quint64 key = readBigEndian(refs + qsizetype(i * refSize), refSize);
            const quint64 value = readBigEndian(refs + qsizetype((entries + i) * refSize), refSize);
            if (key == 0 || value == 0)
                return std::nullopt;
            if (key >= offsets.size() || value >= offsets.size())
                continue;
            const int keyType = m_data[offsets[key]] >> 4;
            if (keyType != 0x5 && keyType != 0x6)
                return std::nullopt;
            // A container's own references may point past the cut.
            if (isContainer(m_data[offsets[value]]))
                continue;
            keys.push_back(key);
            values.push_back(value);
        }
        if (keys.empty())
            return PlistDictionary{};
        // The objects before the cut, a new top dictionary of the complete entries, and
        // a table and trailer for them, read by the ordinary reader.
        QByteArray rebuilt(m_bytes.first(position).toByteArray());
        const auto top = quint64(offsets.size());
        offsets.push_back(rebuilt.size());
        rebuilt += char(0xDF);
        rebuilt += char(0x13);
        bigendian::append(rebuilt, quint64(keys.size()), 8);
        for (const quint64 key : keys)
            bigendian::append(rebuilt, key, refSize);
        for (const quint64 value : values)
            bigendian::append(rebuilt, value, refSize);
        const auto tableOffset = quint64(rebuilt.size());
        const int offsetSize = bytesFor(tableOffset);
        for (const qsizetype offset : offsets)
            bigendian::append(rebuilt, quint64(offset), offsetSize);
        rebuilt += QByteArray(6, '\0');
        rebuilt += char(offsetSize);
        rebuilt += char(refSize);
        bigendian::append(rebuilt, top + 1, 8);
        bigendian::append(rebuilt, top, 8);
        bigendian::append(rebuilt, tableOffset, 8);
        const auto read = readPropertyList(rebuilt, m_limits);
        if (!read || read.value().type() != PlistValue::Type::Dictionary)
            return std::nullopt;
        return read.value().toDictionary();
    }

    QByteArrayView m_bytes;
    const uchar* m_data;
    qsizetype m_size;
    const PlistLimits& m_limits;
};

} // namespace

std::optional<PlistDictionary> salvageCutBinaryDictionary(QByteArrayView bytes, const PlistLimits& limits) {
    if (bytes.size() > limits.maxBytes || !bytes.startsWith("bplist00"))
        return std::nullopt;
    if (!checkBinaryPlistTrailer(bytes, limits))
        return std::nullopt;
    return CutPlist(bytes, limits).run();
}

} // namespace platform
