/*
 * Turns decoded feed text into a parsed VellumFeed, and a parsed feed into the JSON objects
 * vellum-dump prints. parseText screens out unknown and HTML input before any parser runs. The
 * dump functions build their objects from the small value helpers in the anonymous namespace, and
 * render serialises the result. A missing URL, date or content is always written as JSON null
 * rather than an empty string, so absence stays distinguishable from empty text.
 */
#include "feeddump.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "VellumParser/feedkinddetection.h"
#include "VellumParser/vellumfeedparser.h"

namespace feeddump {

namespace {
QJsonValue urlValue(const std::optional<QUrl>& url) {
    return url ? QJsonValue(url->toString(QUrl::FullyEncoded)) : QJsonValue(QJsonValue::Null);
}

// Dates are compared with the parse moment before formatting. With a parse moment of 12:00:00Z, a
// date of 12:00:00Z or later prints "now", while 11:59:00 local time in UTC+1 prints
// "...T10:59:00.000Z". An invalid date prints null.
QJsonValue dateValue(const QDateTime& date, const QDateTime& parseMoment) {
    if (!date.isValid())
        return QJsonValue(QJsonValue::Null);
    if (date >= parseMoment)
        return QStringLiteral("now");
    return date.toUTC().toString(Qt::ISODateWithMs);
}

// Lengths become doubles because JSON numbers in QJsonValue are doubles; values above 2^53 would
// lose precision.
QJsonObject linkValue(const VellumLink& link) {
    return QJsonObject{{"url", urlValue(link.url())},
                       {"title", link.title()},
                       {"relation", relText(link.relation())},
                       {"length", static_cast<double>(link.length())}};
}

QJsonArray categoriesValue(const std::vector<VellumCategoryPtr>& categories) {
    QJsonArray result;
    for (const auto& category : categories)
        result.append(QJsonObject{{"term", category->term()}, {"label", category->label()}});
    return result;
}

// Only the raw MIME type prints as "raw"; any other content type prints as "plain".
QJsonValue contentValue(const VellumContentPtr& content) {
    if (!content)
        return QJsonValue(QJsonValue::Null);
    const bool isRaw = content->mimeType() == VellumContent::MIMEType::raw;
    return QJsonObject{{"type", isRaw ? "raw" : "plain"}, {"text", content->content()}};
}

// "other" falls through to the final return, which also covers any value outside the enumerators.
QString enclosureKindName(VellumEnclosure::Kind kind) {
    switch (kind) {
    case VellumEnclosure::Kind::audio:
        return QStringLiteral("audio");
    case VellumEnclosure::Kind::video:
        return QStringLiteral("video");
    case VellumEnclosure::Kind::image:
        return QStringLiteral("image");
    case VellumEnclosure::Kind::other:
        break;
    }
    return QStringLiteral("other");
}

QJsonObject entryValue(const VellumEntry& entry, const QDateTime& parseMoment) {
    QJsonArray links;
    for (const auto& link : entry.links())
        links.append(linkValue(*link));
    QJsonArray enclosures;
    for (const auto& enclosure : entry.enclosures()) {
        enclosures.append(QJsonObject{{"url", enclosure->url().toString(QUrl::FullyEncoded)},
                                      {"length", static_cast<double>(enclosure->length())},
                                      {"kind", enclosureKindName(enclosure->kind())}});
    }
    QJsonObject result{
        {"key", entry.key()},
        {"identifier", entry.identifier()},
        {"title", entry.title()},
        {"url", urlValue(entry.url())},
        {"dateCreated", dateValue(entry.dateCreated(), parseMoment)},
        {"dateUpdated", dateValue(entry.dateUpdated(), parseMoment)},
        {"state", entry.state() == VellumEntry::State::read ? "read" : "unread"},
        {"copyright", entry.copyright()},
        {"links", links},
        {"enclosures", enclosures},
        {"categories", categoriesValue(entry.categories())},
        {"summary", contentValue(entry.summary())},
        {"content", contentValue(entry.content())},
    };
    // Compares the shared pointers, not the text. When summary and content are the same object,
    // the summary is replaced by a marker so the text is printed only once; equal text in two
    // separate objects is still printed twice.
    if (entry.summary() && entry.summary() == entry.content())
        result.insert("summary", QStringLiteral("same as content"));
    return result;
}
} // namespace

// For unknown and HTML input, the result carries an error and a null feed, and no parser is
// created.
ParseOutcome parseText(const DecodedFeedText& text, const VellumFeedPtr& previous) {
    ParseOutcome outcome;
    FeedRecognition recognition = recogniseFeed(text.utf8);
    outcome.kind = recognition.kind;
    if (outcome.kind == VellumFeedKind::unknown) {
        outcome.error = QStringLiteral("not a feed (kind unknown)");
        return outcome;
    }
    if (outcome.kind == VellumFeedKind::html) {
        outcome.error = QStringLiteral("an HTML page, not a feed (try --discover)");
        return outcome;
    }
    // `previous` is reused only when its kind is a parsed kind. Otherwise a new feed of the
    // detected kind is made. Either way, the parser writes into outcome.feed.
    const bool keepsPrevious = previous && isParsedFeedKind(previous->kind());
    outcome.feed = keepsPrevious ? previous : std::make_shared<VellumFeed>(outcome.kind);
    auto parser =
        makeFeedParser(outcome.kind, outcome.feed, std::move(recognition.textToParse), text.encoding);
    if (recognition.isUnchecked)
        parser->setTextIsUnchecked();
    // Only an error result is recorded; any other result leaves `error` unset.
    parser->parse([&outcome](const VellumFeedParser::Result& result) {
        if (const auto* error = std::get_if<VellumFeedParserError>(&result))
            outcome.error = errorText(*error);
    });
    return outcome;
}

QJsonObject dumpFeed(VellumFeedKind kind, const VellumFeed& feed, const QDateTime& parseMoment) {
    QJsonArray links;
    for (const auto& link : feed.links())
        links.append(linkValue(*link));
    QJsonArray entries;
    for (const auto& entry : feed.entries())
        entries.append(entryValue(*entry, parseMoment));
    const QJsonObject feedValue{
        {"kind", displayName(feed.kind())},
        {"identifier", feed.identifier()},
        {"title", feed.title()},
        {"subtitle", feed.subtitle()},
        {"url", urlValue(feed.url())},
        {"links", links},
        {"categories", categoriesValue(feed.categories())},
        {"languageCode", feed.languageCode()},
        {"datePublished", dateValue(feed.datePublished(), parseMoment)},
        {"dateUpdated", dateValue(feed.dateUpdated(), parseMoment)},
        {"version", feed.version()},
    };
    // Both kinds are printed because they can differ: "detectedKind" comes from recognition, while
    // "kind" is the feed's own, which may be a kept previous feed's.
    return QJsonObject{{"detectedKind", displayName(kind)}, {"feed", feedValue}, {"entries", entries}};
}

QJsonObject summarizeFeed(VellumFeedKind kind, const VellumFeed& feed) {
    // Enclosures are counted across all entries; the other counts are the feed's own list sizes.
    qsizetype enclosures = 0;
    for (const auto& entry : feed.entries())
        enclosures += static_cast<qsizetype>(entry->enclosures().size());
    return QJsonObject{{"detectedKind", displayName(kind)},
                       {"entries", static_cast<double>(feed.entries().size())},
                       {"links", static_cast<double>(feed.links().size())},
                       {"categories", static_cast<double>(feed.categories().size())},
                       {"enclosures", static_cast<double>(enclosures)}};
}

QJsonObject dumpDiscoveredFeeds(const std::vector<VellumFeedPtr>& feeds) {
    QJsonArray result;
    for (const auto& feed : feeds)
        result.append(QJsonObject{{"title", feed->title()}, {"url", urlValue(feed->url())}});
    // The kind is always reported as HTML, since discovery reads a web page.
    return QJsonObject{{"detectedKind", displayName(VellumFeedKind::html)}, {"discoveredFeeds", result}};
}

QByteArray render(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// A parse error without a parser message reads "no XML parser". A kind outside the enumerators
// falls to "unknown error".
QString errorText(const VellumFeedParserError& error) {
    switch (error.kind) {
    case VellumFeedParserError::Kind::parseError:
        return QStringLiteral("parse error: %1")
            .arg(error.parserError.value_or(QStringLiteral("no XML parser")));
    case VellumFeedParserError::Kind::emptyString:
        return QStringLiteral("empty text");
    case VellumFeedParserError::Kind::invalidFeed:
        return QStringLiteral("invalid feed");
    }
    return QStringLiteral("unknown error");
}

} // namespace feeddump
