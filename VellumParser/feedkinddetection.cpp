#include "VellumParser/feedkinddetection.h"

#include "VellumParser/attributebound.h"
#include "VellumParser/cleanxmlroot.h"
#include "VellumParser/documentlimit.h"
#include "VellumParser/documentprolog.h"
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
    textToParse = serialized ? std::move(*serialized) : QByteArray(utf8);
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

// Refusals that come before any parse or copy of the text.
bool isRefusedUnread(const QByteArray& utf8) {
    QString reason;
    if (utf8.size() > maximumFeedDocumentBytes)
        reason = QStringLiteral("The document is larger than %1 MiB.").arg(maximumFeedDocumentBytes >> 20);
    else if (hasElementWithTooManyAttributes(utf8))
        reason = QStringLiteral("An element has more than %1 attributes.").arg(maximumAttributesPerElement);
    else
        return false;
    platform::logging::debugLine(platform::logging::feed(),
                                 QStringLiteral("Could not parse feed: ") + reason);
    return true;
}

std::optional<DocumentProlog> prologOf(const QByteArray& utf8) {
    return readDocumentProlog(utf8);
}

// A page says so before its first element, in any letter case; XML mode would
// stumble on "<!doctype html>", which is no XML document type.
bool isHtmlPage(const std::optional<DocumentProlog>& prolog) {
    return prolog && (prolog->hasHtmlDocumentType ||
                      feedKindForRootElement(QString::fromUtf8(prolog->rootName)) == VellumFeedKind::html);
}

VellumFeedKind checkedXmlKind(const QByteArray& utf8, QByteArray& textToParse) {
    // Most feeds are clean XML: the readers can take them as fetched, which
    // saves the tree, the rewrite and the copies.
    if (const std::optional<QString> rootName = cleanXmlRootElementName(utf8))
        return feedKindForRootElement(*rootName);
    return rewrittenFeedKind(utf8, textToParse);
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
    if (isRefusedUnread(utf8))
        return VellumFeedKind::unknown;
    if (isJson(utf8))
        return VellumFeedKind::json;
    if (isHtmlPage(prologOf(utf8)))
        return VellumFeedKind::html;
    return checkedXmlKind(utf8, textToParse);
}

FeedRecognition recogniseFeed(const QByteArray& utf8) {
    FeedRecognition recognition{VellumFeedKind::unknown, utf8, false};
    if (isRefusedUnread(utf8))
        return recognition;
    if (mayBeJsonObjectOrArray(utf8)) {
        recognition.kind = VellumFeedKind::json;
        recognition.isUnchecked = true;
        return recognition;
    }
    const std::optional<DocumentProlog> prolog = prologOf(utf8);
    if (isHtmlPage(prolog)) {
        recognition.kind = VellumFeedKind::html;
    } else if (prolog) {
        recognition.kind = feedKindForRootElement(QString::fromUtf8(prolog->rootName));
        recognition.isUnchecked = true;
    } else {
        recognition.kind = checkedXmlKind(utf8, recognition.textToParse);
    }
    return recognition;
}

VellumFeedKind detectFeedKind(const QString& text, QString& textToParse) {
    if (text.size() > maximumFeedDocumentBytes) {
        textToParse = text;
        platform::logging::debugLine(
            platform::logging::feed(),
            QStringLiteral("Could not parse feed: The document is larger than %1 MiB.")
                .arg(maximumFeedDocumentBytes >> 20));
        return VellumFeedKind::unknown;
    }
    return detectOnText(text, textToParse, [](const QByteArray& utf8, QByteArray& handedBack) {
        return detectFeedKind(utf8, handedBack);
    });
}

VellumFeedKind detectFeedKindByRewriting(const QString& text, QString& textToParse) {
    return detectOnText(text, textToParse, [](const QByteArray& utf8, QByteArray& handedBack) {
        handedBack = utf8;
        if (isRefusedUnread(utf8))
            return VellumFeedKind::unknown;
        return isJson(utf8) ? VellumFeedKind::json : rewrittenFeedKind(utf8, handedBack);
    });
}
