/*
 * Maps each FeedFormat to its date pattern text and back, and hashes a case by hashing that text.
 */
#include "VellumParser/feedformat.h"

#include <QHash>

namespace Date {

QString pattern(FeedFormat format) {
    switch (format) {
    case FeedFormat::rss:
        return QStringLiteral("EEE, dd MMM yyyy HH:mm:ss zzz");
    case FeedFormat::atom:
        return QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'");
    case FeedFormat::atom2:
        return QStringLiteral("yyyy-MM-dd'T'HH:mm:ssZZZZZ");
    case FeedFormat::atom3:
        return QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.SZ");
    }
    return {};
}

std::optional<FeedFormat> feedFormatFromPattern(const QString& text) {
    // Cases are tried in allFeedFormats order against the exact text, so any difference in letter
    // case or spacing gives no value.
    for (FeedFormat format : allFeedFormats) {
        if (pattern(format) == text)
            return format;
    }
    return std::nullopt;
}

std::size_t qHash(FeedFormat format, std::size_t seed) noexcept {
    return ::qHash(pattern(format), seed);
}

} // namespace Date
