/*
 * Converts between address text and QUrl for the model. normalizedFeedURL reads the scheme off the
 * raw text with rawScheme, rewrites the feed forms, and hands the result to webUrlFromText. That
 * function parses it with urlFromText and keeps it only when the parsed QUrl is also an http or
 * https address with a host.
 */
#include "model/feedurl.h"

namespace {

// The scheme exactly as written, or empty when the text has none.
QString rawScheme(const QString& text) {
    const auto colon = text.indexOf(QLatin1Char(':'));
    // No colon, or a colon in first place, means no scheme.
    if (colon <= 0)
        return {};
    QString scheme = text.left(colon);
    if (!scheme[0].isLetter() || scheme[0].unicode() > 0x7f)
        return {};
    for (const QChar c : scheme) {
        const bool allowed = (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == QLatin1Char('+') ||
                             c == QLatin1Char('-') || c == QLatin1Char('.');
        if (!allowed)
            return {};
    }
    return scheme;
}

std::optional<QUrl> webUrlFromText(const QString& text) {
    const QString scheme = rawScheme(text);
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    auto url = model::urlFromText(text);
    if (!url || !model::isWebFeedURL(*url))
        return std::nullopt;
    return url;
}

} // namespace

QString model::canonicalUrlText(const QUrl& url) {
    return url.toString(QUrl::FullyEncoded);
}

std::optional<QUrl> model::urlFromText(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    QUrl url(text);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QUrl> model::normalizedFeedURL(const QString& text) {
    const QString scheme = rawScheme(text);
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return webUrlFromText(text);
    if (scheme != QLatin1String("feed"))
        return std::nullopt;
    const QLatin1String feedSlashes("feed://");
    if (text.startsWith(feedSlashes))
        return webUrlFromText(QStringLiteral("http://") + text.mid(feedSlashes.size()));
    // mid(5) drops "feed:"; the rest is checked like any web address, so "feed:feed:…" gives none
    // instead of being unwrapped again.
    return webUrlFromText(text.mid(5));
}

bool model::isWebFeedURL(const QUrl& url) {
    const QString scheme = url.scheme();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}
