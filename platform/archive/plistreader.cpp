/*
 * Turns property-list bytes into a PlistValue tree. readPropertyList applies the byte caps first,
 * then chooses a path by the leading bytes. Input starting "bplist" goes through a structure check
 * and the binary reader. XML-looking input is screened for NUL bytes and its tag count, then
 * parsed by libplist. PlistConverter copies the libplist tree depth-first under the depth and node
 * caps; it keeps the first error, after which every further convert returns at once.
 */
#include "platform/archive/plistreader.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/archive/binaryplistcheck.h"
#include "platform/archive/binaryplistreader.h"
#include "platform/archive/libplistnode.h"

namespace platform {

namespace {

PlistError error(PlistErrorKind kind, const char* message) {
    return {kind, QString::fromLatin1(message)};
}

// Skips a UTF-8 byte-order mark and ASCII whitespace, then needs '<'. For example, BOM, '\n', '<'
// gives i = 4, which holds '<'. Input of only whitespace reads as not XML.
bool looksLikeXml(QByteArrayView bytes) {
    qsizetype i = 0;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return i < bytes.size() && bytes[i] == '<';
}

// Copies a libplist tree into PlistValues, refusing trees beyond the caps.
class PlistConverter {
  public:
    explicit PlistConverter(const PlistLimits& limits) : m_limits(limits) {}

    // Depth is checked before the node is counted. Each converted value counts once toward
    // maxNodes; dictionary keys are not counted here. The root enters at depth 1, so a maxDepth of
    // 512 allows 512 levels.
    PlistValue convert(plist_t node, int depth) {
        if (m_error)
            return {};
        if (depth > m_limits.maxDepth) {
            m_error = error(PlistErrorKind::TooDeep, "nested too deeply");
            return {};
        }
        if (++m_nodes > m_limits.maxNodes) {
            m_error = error(PlistErrorKind::TooManyNodes, "more values than allowed");
            return {};
        }
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return PlistValue::boolean(value != 0);
        }
        case PLIST_UINT: {
            // libplist keeps every integer as the 64-bit pattern of the signed value.
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            // The cast keeps the bits, so a stored 0xFFFFFFFFFFFFFFFF becomes -1.
            return PlistValue::integer(static_cast<qint64>(value));
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return PlistValue::real(value);
        }
        case PLIST_STRING: {
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            return PlistValue::string(text ? this->text(text, qsizetype(length)) : QString());
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            return PlistValue::data(bytes ? QByteArray(bytes, qsizetype(length)) : QByteArray());
        }
        case PLIST_DATE: {
            int32_t seconds = 0;
            int32_t microseconds = 0;
            plist_get_date_val(node, &seconds, &microseconds);
            // libplist 2.2 truncates the seconds toward zero and gives the fraction without
            // its sign (so a moment within the second before the reference date reads as
            // the one after it).
            const double fraction = double(microseconds) / 1e6;
            // Worked through: seconds -3 with microseconds 250000 gives -3.25, and seconds 2 with
            // 500000 gives 2.5.
            return PlistValue::date(
                PlistDate{seconds < 0 ? double(seconds) - fraction : double(seconds) + fraction});
        }
        case PLIST_UID: {
            uint64_t value = 0;
            plist_get_uid_val(node, &value);
            return PlistValue::uid(value);
        }
        case PLIST_ARRAY:
            return convertArray(node, depth);
        case PLIST_DICT:
            return convertDictionary(node, depth);
        default:
            m_error = error(PlistErrorKind::Malformed, "unsupported value type");
            return {};
        }
    }

    [[nodiscard]] const std::optional<PlistError>& failure() const { return m_error; }

  private:
    PlistValue convertArray(plist_t node, int depth) {
        PlistArray values;
        // The reservation is capped at 4096, so the size a node claims never sets the allocation
        // by itself; larger arrays grow as elements are pushed.
        values.reserve(std::min<uint32_t>(plist_array_get_size(node), 4096));
        plist_array_iter iter = nullptr;
        plist_array_new_iter(node, &iter);
        // After an error the loop stops, so the remaining elements are neither converted nor
        // counted.
        while (iter && !m_error) {
            plist_t item = nullptr;
            plist_array_next_item(node, iter, &item);
            if (!item)
                break;
            values.push_back(convert(item, depth + 1));
        }
        std::free(iter);
        return PlistValue::array(std::move(values));
    }

    PlistValue convertDictionary(plist_t node, int depth) {
        PlistDictionary values;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        while (iter && !m_error) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iter, &key, &item);
            if (!item) {
                std::free(key);
                break;
            }
            QString name = key ? text(key, qsizetype(std::strlen(key))) : QString();
            std::free(key);
            // A key seen twice keeps its last value.
            values.insert_or_assign(std::move(name), convert(item, depth + 1));
        }
        std::free(iter);
        // XML has no UID element; it spells one as a dictionary with the single key "CF$UID".
        if (values.size() == 1 && values.begin()->first == QLatin1String("CF$UID") &&
            values.begin()->second.type() == PlistValue::Type::Integer &&
            values.begin()->second.toInteger() >= 0)
            return PlistValue::uid(quint64(values.begin()->second.toInteger()));
        // Everything else stays a dictionary, including a CF$UID key beside other keys or one
        // holding a negative or non-integer value; {CF$UID: 5} became uid 5 above.
        return PlistValue::dictionary(std::move(values));
    }

    // QString::fromUtf8 would drop a leading U+FEFF.
    QString text(const char* utf8, qsizetype length) { return m_utf8.decode(QByteArrayView(utf8, length)); }

    const PlistLimits& m_limits;
    // ConvertInitialBom turns a leading BOM into U+FEFF instead of dropping it. Stateless makes
    // each string decode on its own, with nothing carried over from the previous one.
    QStringDecoder m_utf8{QStringDecoder::Utf8,
                          QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
    qsizetype m_nodes = 0;
    std::optional<PlistError> m_error;
};

} // namespace

// The uint32_t bound keeps the length cast below exact, since libplist takes a 32-bit length. The
// caps are tested before emptiness, and empty input reads as Malformed.
PlistResult<PlistValue> readPropertyList(QByteArrayView bytes, const PlistLimits& limits) {
    if (bytes.size() > limits.maxBytes || bytes.size() > qsizetype(std::numeric_limits<uint32_t>::max()))
        return error(PlistErrorKind::TooLarge, "property list larger than allowed");
    if (bytes.isEmpty())
        return error(PlistErrorKind::Malformed, "empty input");
    const auto length = uint32_t(bytes.size());
    plist_t root = nullptr;
    // Binary input never reaches libplist or PlistConverter: its structure is checked first, and
    // the binary reader gets the same limits.
    if (bytes.startsWith("bplist")) {
        if (auto failure = checkBinaryPlistStructure(bytes, limits))
            return *failure;
        return readBinaryPropertyList(bytes, limits);
    }
    if (looksLikeXml(bytes)) {
        // XML allows no U+0000, and libplist aborts on a key that holds one.
        if (bytes.contains('\0'))
            return error(PlistErrorKind::Malformed, "NUL byte in an XML property list");
        // Every XML value needs at least one '<', so this bounds what libplist builds.
        const auto tags = std::count(bytes.begin(), bytes.end(), '<');
        // With the default maxNodes of 4,000,000, input with more than 8,000,064 '<' characters is
        // refused before libplist builds anything.
        if (tags > 2 * limits.maxNodes + 64)
            return error(PlistErrorKind::TooManyNodes, "more values than allowed");
        plist_from_xml(bytes.data(), length, &root);
    } else {
        return error(PlistErrorKind::Malformed, "neither a binary nor an XML property list");
    }
    if (!root)
        return error(PlistErrorKind::Malformed, "corrupt or truncated property list");
    PlistConverter converter(limits);
    PlistValue value = converter.convert(root, 1);
    if (converter.failure()) {
        // A failed tree may be deeper than the depth cap, so it is freed without recursion.
        freePlistTree(root);
        return *converter.failure();
    }
    // A converted tree stays within maxDepth, so plist_free's recursion stays bounded.
    plist_free(root);
    return value;
}

} // namespace platform
