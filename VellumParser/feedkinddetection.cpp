#include "VellumParser/feedkinddetection.h"

#include "VellumParser/cleanxmlroot.h"
#include "VellumParser/feedtextdecoding.h"
#include "VellumParser/jsonsupport.h"
#include "VellumParser/markupdocument.h"
#include "platform/logging.h"

namespace {

// A JSON object or array starts with '{' or '[' after white space; anything
// else (every XML text among them) is not worth handing to simdjson.
bool mayBeJsonObjectOrArray(const QByteArray& utf8) {
    qsizetype i = utf8.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '{' || c == '[')
            return true;
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    return false;
}

// Any JSON object or array counts, JSON Feed or not; a bare string or number
// does not.
bool isJsonObjectOrArray(const QByteArray& utf8) {
    if (utf8.size() > MarkupDocument::maximumInputBytes)
        return false;
    return jsonsupport::withJsonDocument(utf8, jsonsupport::isObjectOrArray);
}

bool isJson(const QByteArray& utf8) {
    return mayBeJsonObjectOrArray(utf8) && isJsonObjectOrArray(utf8);
}

VellumFeedKind rewrittenFeedKind(const QByteArray& utf8, QByteArray& textToParse) {
    const MarkupDocument::ParseResult parsed = MarkupDocument::parseXml(QString::fromUtf8(utf8));
    if (!parsed.document) {
        platform::logging::debugLine(platform::logging::feed(),
                                     QStringLiteral("Could not parse feed: ") + parsed.errorDescription);
        return VellumFeedKind::unknown;
    }
    const std::optional<QString> rootName = parsed.document->rootElementName();
    if (!rootName)
        return VellumFeedKind::unknown;
    std::optional<QByteArray> serialized = parsed.document->serializedXml();
    textToParse = serialized ? std::move(*serialized) : utf8;
    return feedKindForRootElement(*rootName);
}

// Runs `detect` on the UTF-8 form of `text`; what it hands back as fetched stays `text`.
template <typename Detect>
VellumFeedKind detectOnText(const QString& text, QString& textToParse, Detect detect) {
    const QByteArray utf8 = compactUtf8(text);
    QByteArray handedBack = utf8;
    const VellumFeedKind kind = detect(utf8, handedBack);
    textToParse = handedBack.constData() == utf8.constData() ? text : QString::fromUtf8(handedBack);
    return kind;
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

VellumFeedKind detectFeedKind(const QByteArray& utf8, QByteArray& textToParse) {
    textToParse = utf8;
    if (isJson(utf8))
        return VellumFeedKind::json;
    // Most feeds are clean XML: the readers can take them as fetched, which
    // saves the tree, the rewrite and the copies.
    if (utf8.size() <= MarkupDocument::maximumInputBytes) {
        if (const std::optional<QString> rootName = cleanXmlRootElementName(utf8))
            return feedKindForRootElement(*rootName);
    }
    return rewrittenFeedKind(utf8, textToParse);
}

VellumFeedKind detectFeedKind(const QString& text, QString& textToParse) {
    return detectOnText(text, textToParse, [](const QByteArray& utf8, QByteArray& handedBack) {
        return detectFeedKind(utf8, handedBack);
    });
}

VellumFeedKind detectFeedKindByRewriting(const QString& text, QString& textToParse) {
    return detectOnText(text, textToParse, [](const QByteArray& utf8, QByteArray& handedBack) {
        handedBack = utf8;
        return isJson(utf8) ? VellumFeedKind::json : rewrittenFeedKind(utf8, handedBack);
    });
}
