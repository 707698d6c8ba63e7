#include "VellumParser/feedkinddetection.h"

#include <simdjson.h>

#include "VellumParser/cleanxmlroot.h"
#include "VellumParser/markupdocument.h"
#include "platform/console.h"

namespace {

// A JSON object or array starts with '{' or '[' after white space; anything
// else (every XML text among them) is not worth converting and handing to simdjson.
bool mayBeJsonObjectOrArray(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'{' || c == u'[')
            return true;
        const bool isSkipped = c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || (i == 0 && c == 0xFEFF);
        if (!isSkipped)
            return false;
    }
    return false;
}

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

bool isJson(const QString& text) {
    return mayBeJsonObjectOrArray(text) && isJsonObjectOrArray(text.toUtf8());
}

VellumFeedKind rewrittenFeedKind(const QString& text, QString& textToParse) {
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
    if (isJson(text)) {
        textToParse = text;
        return VellumFeedKind::json;
    }
    // Most feeds are clean XML: the readers can take them as fetched, which
    // saves the tree, the rewrite and the conversion of the rewrite.
    if (text.isValidUtf16()) {
        const QByteArray utf8 = text.toUtf8();
        if (utf8.size() <= MarkupDocument::maximumInputBytes) {
            if (const std::optional<QString> rootName = cleanXmlRootElementName(utf8)) {
                textToParse = text;
                return feedKindForRootElement(*rootName);
            }
        }
    }
    return rewrittenFeedKind(text, textToParse);
}

VellumFeedKind detectFeedKindByRewriting(const QString& text, QString& textToParse) {
    if (isJson(text)) {
        textToParse = text;
        return VellumFeedKind::json;
    }
    return rewrittenFeedKind(text, textToParse);
}
