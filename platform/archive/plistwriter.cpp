/*
 * Encodes a PlistValue tree as a binary property list in two passes. collect walks the tree
 * depth-first and gives every object an index in m_objects. A container takes its index before its
 * children, so the root is object 0, and equal scalars share one object through m_scalars. Values,
 * keys and depth are checked against the reader's limits, and the first failure stops the walk.
 * write then lays out the header, the objects with their references, the offset table and the
 * trailer.
 */
#include "platform/archive/plistwriter.h"

#include <QHash>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/archive/bigendian.h"

namespace platform {

namespace {

// Binary property lists are written here rather than through libplist, whose
// dictionary insertion searches the keys already there (quadratic for a large read-state
// cache) and which takes texts as C strings.
class BinaryPlistWriter {
  public:
    explicit BinaryPlistWriter(const PlistLimits& limits) : m_limits(limits) {}

    std::optional<PlistError> collect(const PlistValue& value) {
        addObject(value, 1);
        return m_error;
    }

    // Reference width depends only on the object count, which is final once collect has run.
    PlistResult<QByteArray> write() const {
        const int refSize = bytesFor(quint64(m_objects.size()));
        QByteArray out("bplist00");
        std::vector<quint64> offsets;
        offsets.reserve(m_objects.size());
        for (const Object& object : m_objects) {
            offsets.push_back(quint64(out.size()));
            out += object.bytes;
            for (const quint64 ref : object.refs)
                appendBigEndian(out, ref, refSize);
        }
        // Every object offset lies below the table's own offset, so that offset sets a width wide
        // enough for all entries.
        const quint64 tableOffset = quint64(out.size());
        const int offsetSize = bytesFor(tableOffset);
        for (const quint64 offset : offsets)
            appendBigEndian(out, offset, offsetSize);
        // The 32-byte trailer holds six unused bytes and then the two widths. The object count,
        // the top object (0, the root) and the table offset follow, each in 8 bytes.
        out += QByteArray(6, '\0');
        out += char(offsetSize);
        out += char(refSize);
        appendBigEndian(out, quint64(m_objects.size()), 8);
        appendBigEndian(out, 0, 8);
        appendBigEndian(out, tableOffset, 8);
        // The size is known only once everything is laid out, so the cap is tested last.
        if (out.size() > m_limits.maxBytes)
            return PlistError{PlistErrorKind::TooLarge,
                              QStringLiteral("property list larger than a reader accepts")};
        return out;
    }

  private:
    // One entry of the object table: its marker and inline bytes, then references.
    struct Object {
        QByteArray bytes;
        std::vector<quint64> refs;
    };

    static int bytesFor(quint64 value) { return bigendian::bytesFor(value); }

    static void appendBigEndian(QByteArray& out, quint64 value, int size) {
        bigendian::append(out, value, size);
    }

    // A count under 15 fits the marker's low nibble, so type 0xA with count 3 gives 0xA3. Larger
    // counts set the nibble to 0xF and follow with an integer object whose marker, 0x10 to 0x13,
    // gives its width as 1, 2, 4 or 8 bytes.
    static void appendMarker(QByteArray& out, int type, quint64 count) {
        if (count < 15) {
            out += char((type << 4) | int(count));
            return;
        }
        out += char((type << 4) | 0xF);
        const int size = bytesFor(count);
        out += char(0x10 | (size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3));
        appendBigEndian(out, count, size);
    }

    // Negative values always take 8 bytes under 0x13, the width readers treat as signed, so -1
    // becomes 0x13 and eight 0xFF bytes. Non-negative values take the width bytesFor gives.
    static QByteArray integerBytes(qint64 value) {
        QByteArray out;
        if (value < 0) {
            out += char(0x13);
            appendBigEndian(out, quint64(value), 8);
            return out;
        }
        const int size = bytesFor(quint64(value));
        out += char(0x10 | (size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3));
        appendBigEndian(out, quint64(value), size);
        return out;
    }

    // The IEEE bits are stored big-endian after the marker; 0x23 marks a real and 0x33 a date.
    static QByteArray doubleBytes(int marker, double value) {
        QByteArray out;
        out += char(marker);
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        appendBigEndian(out, bits, 8);
        return out;
    }

    // Texts are counted, not ended, so U+0000 is written as it is: two read-state keys
    // that differ only there stay two keys.
    static QByteArray stringBytes(const QString& text) {
        // Text whose UTF-16 units are all below 0x80 is stored one byte per unit under type 0x5.
        // Anything else is stored as big-endian UTF-16 units under type 0x6, counted in units. So
        // "é" gives 0x61, 0x00, 0xE9, and a surrogate pair counts as two.
        QByteArray out;
        bool isAscii = true;
        for (const QChar c : text) {
            if (c.unicode() >= 0x80) {
                isAscii = false;
                break;
            }
        }
        if (isAscii) {
            appendMarker(out, 0x5, quint64(text.size()));
            out.reserve(out.size() + text.size());
            for (const QChar c : text)
                out += char(c.unicode());
            return out;
        }
        appendMarker(out, 0x6, quint64(text.size()));
        out.reserve(out.size() + 2 * text.size());
        for (const QChar c : text) {
            out += char(c.unicode() >> 8);
            out += char(c.unicode() & 0xFF);
        }
        return out;
    }

    // The low nibble holds the width minus one, so UID 5 written in one byte gives 0x80, 0x05.
    static QByteArray uidBytes(quint64 value) {
        const int size = bytesFor(value);
        QByteArray out;
        out += char(0x80 | (size - 1));
        appendBigEndian(out, value, size);
        return out;
    }

    std::optional<QByteArray> scalarBytes(const PlistValue& value) {
        switch (value.type()) {
        case PlistValue::Type::Boolean:
            return QByteArray(1, value.toBool() ? char(0x09) : char(0x08));
        case PlistValue::Type::Integer:
            return integerBytes(value.toInteger());
        case PlistValue::Type::Real:
            return doubleBytes(0x23, value.toReal());
        case PlistValue::Type::String:
            return stringBytes(value.toString());
        case PlistValue::Type::Data: {
            QByteArray out;
            appendMarker(out, 0x4, quint64(value.toData().size()));
            return out + value.toData();
        }
        case PlistValue::Type::Date: {
            // Readers keep whole seconds in 32 bits.
            const double seconds = std::floor(value.toDate().secondsSinceReferenceDate);
            if (!std::isfinite(seconds) || seconds < double(std::numeric_limits<int32_t>::min()) ||
                seconds > double(std::numeric_limits<int32_t>::max())) {
                fail(PlistErrorKind::Unencodable, QStringLiteral("date outside the writable range"));
                return std::nullopt;
            }
            return doubleBytes(0x33, value.toDate().secondsSinceReferenceDate);
        }
        case PlistValue::Type::Uid:
            return uidBytes(value.toUid());
        default:
            // A null value makes the whole write fail.
            fail(PlistErrorKind::Unencodable, QStringLiteral("a null value has no property-list form"));
            return std::nullopt;
        }
    }

    // Equal scalars are stored once, as other writers do; the keyed archives repeat
    // their key names in every object.
    std::optional<quint64> addScalar(const PlistValue& value) {
        // Deduplication keys on the encoded bytes, which begin with the type marker. So a string
        // and data with the same content stay separate, while every repeat of a key name shares
        // one object.
        auto bytes = scalarBytes(value);
        if (!bytes)
            return std::nullopt;
        const auto found = m_scalars.constFind(*bytes);
        if (found != m_scalars.constEnd())
            return found.value();
        const auto index = quint64(m_objects.size());
        m_scalars.insert(*bytes, index);
        m_objects.push_back(Object{std::move(*bytes), {}});
        return index;
    }

    // Counts values as readers do: every value and every dictionary key.
    bool countNode() {
        // Called once per value in addObject and once per key in addDictionary, so {a: 1} counts 3
        // nodes.
        if (++m_nodes <= m_limits.maxNodes)
            return true;
        fail(PlistErrorKind::TooManyNodes, QStringLiteral("more values than a reader accepts"));
        return false;
    }

    std::optional<quint64> addObject(const PlistValue& value, int depth) {
        // The node is counted before the depth test; once an error is set, nothing more is
        // counted.
        if (m_error || !countNode())
            return std::nullopt;
        if (depth > m_limits.maxDepth) {
            fail(PlistErrorKind::TooDeep, QStringLiteral("nested too deeply"));
            return std::nullopt;
        }
        if (value.type() == PlistValue::Type::Array) {
            // The slot is taken before the children, so the parent's index is lower than theirs.
            // The marker is written afterwards, once the count is known.
            const auto index = quint64(m_objects.size());
            m_objects.emplace_back();
            const PlistArray& items = value.toArray();
            std::vector<quint64> refs;
            refs.reserve(items.size());
            for (const PlistValue& item : items) {
                const auto ref = addObject(item, depth + 1);
                // A failed child leaves m_objects partly filled; collect then returns the error,
                // so write never runs.
                if (!ref)
                    return std::nullopt;
                refs.push_back(*ref);
            }
            appendMarker(m_objects[index].bytes, 0xA, quint64(refs.size()));
            m_objects[index].refs = std::move(refs);
            return index;
        }
        if (value.type() == PlistValue::Type::Dictionary)
            return addDictionary(value.toDictionary(), depth);
        return addScalar(value);
    }

    std::optional<quint64> addDictionary(const PlistDictionary& dictionary, int depth) {
        const auto index = quint64(m_objects.size());
        m_objects.emplace_back();
        std::vector<quint64> keys;
        std::vector<quint64> values;
        keys.reserve(dictionary.size());
        values.reserve(dictionary.size());
        for (const auto& [key, item] : dictionary) {
            if (!countNode())
                return std::nullopt;
            // Keys go through addScalar, so each key name is stored once however often it recurs.
            const auto keyRef = addScalar(PlistValue::string(key));
            const auto valueRef = addObject(item, depth + 1);
            if (!keyRef || !valueRef)
                return std::nullopt;
            keys.push_back(*keyRef);
            values.push_back(*valueRef);
        }
        appendMarker(m_objects[index].bytes, 0xD, quint64(keys.size()));
        // The references list all keys, then all values in the same order: {a: 1, b: 2} gives
        // marker 0xD2 and refs ka, kb, v1, v2.
        keys.insert(keys.end(), values.begin(), values.end());
        m_objects[index].refs = std::move(keys);
        return index;
    }

    void fail(PlistErrorKind kind, QString message) {
        if (!m_error)
            m_error = PlistError{kind, std::move(message)};
    }

    const PlistLimits& m_limits;
    std::vector<Object> m_objects;
    QHash<QByteArray, quint64> m_scalars;
    qsizetype m_nodes = 0;
    std::optional<PlistError> m_error;
};

} // namespace

PlistResult<QByteArray> writeBinaryPropertyList(const PlistValue& value, const PlistLimits& limits) {
    BinaryPlistWriter writer(limits);
    if (auto error = writer.collect(value))
        return *error;
    return writer.write();
}

} // namespace platform
