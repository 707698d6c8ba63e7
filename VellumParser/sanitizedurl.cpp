/*
 * Parses a trimmed link text strictly and resolves a relative result against an optional base,
 * giving nothing when either step yields an invalid URL.
 */
#include "VellumParser/sanitizedurl.h"

#include "platform/logging.h"

std::optional<QUrl> sanitizedURL(const QString& text, const std::optional<QUrl>& base) {
    const QString trimmed = text.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    // A text with no scheme, such as "a/b", counts as relative too.
    const bool isRelative = trimmed.startsWith(u"..") || url.scheme().isEmpty() || trimmed.startsWith(u'/');
    if (!isRelative)
        return url;
    if (!base) {
        platform::logging::debugLine(platform::logging::feed(), "Can't sanatize URL. Base URL is missing!");
        // A relative URL is still returned here, not dropped.
        return url;
    }
    const QUrl resolved = base->resolved(url);
    if (!resolved.isValid())
        return std::nullopt;
    return resolved;
}
