#include "VellumParser/feedkinddetection.h"

#include <simdjson.h>

#include "VellumParser/markupdocument.h"
#include "platform/console.h"

namespace {

// Any JSON object or array counts, JSON Feed or not; a bare string or number
// does not.
bool isJsonObjectOrArray(const QByteArray& utf8) {
    if (utf8.size() > MarkupDocument::maximumInputBytes)
        return false;
    simdjson::dom::parser parser;
    simdjson::dom::element element;
    if (parser.parse(utf8.constData(), static_cast<std::size_t>(utf8.size())).get(element) !=
        simdjson::SUCCESS)
        return false;
    return element.is_object() || element.is_array();
}

} // namespace

VellumFeedKind feedKindForRootElement(const QString& name) {
    const QString lowered = name.toLower();
    if (lowered == u"rss")
        return VellumFeedKind::rss;
    if (lowered.startsWith(u"rdf"))
        return VellumFeedKind::rdf;
    if (lowered == u"feed")
        return VellumFeedKind::atom;
    if (lowered == u"html")
        return VellumFeedKind::html;
    if (lowered == u"opml")
        return VellumFeedKind::opml;
    return VellumFeedKind::unknown;
}

VellumFeedKind detectFeedKind(const QString& text, QString& textToParse) {
    if (isJsonObjectOrArray(text.toUtf8())) {
        textToParse = text;
        return VellumFeedKind::json;
    }
    const MarkupDocument::ParseResult parsed = MarkupDocument::parseXml(text);
    if (!parsed.document) {
        platform::printLine(QStringLiteral("Could not parse feed: ") + parsed.errorDescription);
        return VellumFeedKind::unknown;
    }
    const std::optional<QString> rootName = parsed.document->rootElementName();
    if (!rootName)
        return VellumFeedKind::unknown;
    const std::optional<QByteArray> serialized = parsed.document->serializedXml();
    textToParse = serialized ? QString::fromUtf8(*serialized) : text;
    return feedKindForRootElement(*rootName);
}
