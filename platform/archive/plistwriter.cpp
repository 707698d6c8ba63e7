#include "platform/archive/plistwriter.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "platform/archive/libplistnode.h"

namespace platform {

namespace {

class PlistBuilder {
  public:
    explicit PlistBuilder(const PlistLimits& limits) : m_limits(limits) {}

    PlistNodePtr build(const PlistValue& value, int depth) {
        if (m_error)
            return nullptr;
        if (depth > m_limits.maxDepth)
            return fail(PlistErrorKind::TooDeep, QStringLiteral("nested too deeply"));
        switch (value.type()) {
        case PlistValue::Type::Null:
            return fail(PlistErrorKind::Unencodable,
                        QStringLiteral("a null value has no property-list form"));
        case PlistValue::Type::Boolean:
            return PlistNodePtr(plist_new_bool(value.toBool() ? 1 : 0));
        case PlistValue::Type::Integer:
            return PlistNodePtr(plist_new_uint(static_cast<uint64_t>(value.toInteger())));
        case PlistValue::Type::Real:
            return PlistNodePtr(plist_new_real(value.toReal()));
        case PlistValue::Type::String:
            return buildString(value.toString());
        case PlistValue::Type::Data:
            return PlistNodePtr(
                plist_new_data(value.toData().constData(), static_cast<uint64_t>(value.toData().size())));
        case PlistValue::Type::Date:
            return buildDate(value.toDate());
        case PlistValue::Type::Uid:
            return PlistNodePtr(plist_new_uid(value.toUid()));
        case PlistValue::Type::Array: {
            PlistNodePtr array(plist_new_array());
            for (const PlistValue& item : value.toArray()) {
                PlistNodePtr node = build(item, depth + 1);
                if (!node)
                    return nullptr;
                plist_array_append_item(array.get(), node.release());
            }
            return array;
        }
        case PlistValue::Type::Dictionary: {
            PlistNodePtr dictionary(plist_new_dict());
            for (const auto& [key, item] : value.toDictionary()) {
                if (key.contains(QChar(0)))
                    return fail(PlistErrorKind::Unencodable, QStringLiteral("a key holds U+0000"));
                PlistNodePtr node = build(item, depth + 1);
                if (!node)
                    return nullptr;
                plist_dict_set_item(dictionary.get(), key.toUtf8().constData(), node.release());
            }
            return dictionary;
        }
        }
        return fail(PlistErrorKind::Unencodable, QStringLiteral("unknown value type"));
    }

    [[nodiscard]] const std::optional<PlistError>& failure() const { return m_error; }

  private:
    PlistNodePtr fail(PlistErrorKind kind, QString message) {
        m_error = PlistError{kind, std::move(message)};
        return nullptr;
    }

    // libplist 2.2 takes strings as C strings, so U+0000 would cut the text short.
    PlistNodePtr buildString(const QString& text) {
        if (text.contains(QChar(0)))
            return fail(PlistErrorKind::Unencodable, QStringLiteral("a string holds U+0000"));
        return PlistNodePtr(plist_new_string(text.toUtf8().constData()));
    }

    PlistNodePtr buildDate(PlistDate date) {
        const double seconds = std::floor(date.secondsSinceReferenceDate);
        if (!std::isfinite(seconds) || seconds < double(std::numeric_limits<int32_t>::min()) ||
            seconds > double(std::numeric_limits<int32_t>::max()))
            return fail(PlistErrorKind::Unencodable, QStringLiteral("date outside the writable range"));
        const auto microseconds = int32_t(std::lround((date.secondsSinceReferenceDate - seconds) * 1e6));
        return PlistNodePtr(plist_new_date(int32_t(seconds), std::min(microseconds, 999'999)));
    }

    const PlistLimits& m_limits;
    std::optional<PlistError> m_error;
};

} // namespace

PlistResult<QByteArray> writeBinaryPropertyList(const PlistValue& value, const PlistLimits& limits) {
    PlistBuilder builder(limits);
    PlistNodePtr root = builder.build(value, 1);
    if (!root)
        return *builder.failure();
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.get(), &bytes, &length);
    if (!bytes || length == 0) {
        std::free(bytes);
        return PlistError{PlistErrorKind::Unencodable, QStringLiteral("libplist could not write the list")};
    }
    QByteArray result(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    return result;
}

} // namespace platform
