#include "VellumParser/cleanxmlroot.h"

#include <libxml/parserInternals.h>
#include <libxml/xmlstring.h>
#include <cstring>

#include "VellumParser/libxmlsupport.h"
#include "VellumParser/safexmlloader.h"

namespace {

struct Scan {
    xmlParserCtxtPtr context = nullptr;
    std::optional<QString> rootName;
    bool isRefused = false;
    bool followsCDATA = false;

    void refuse() {
        isRefused = true;
        xmlStopParser(context);
    }
};

// The rewrite stores a namespace address holding '&' escaped once more.
bool hasAmpersandInNamespaceAddress(int count, const xmlChar** namespaces) {
    for (int i = 0; i < count; ++i) {
        const xmlChar* address = namespaces[2 * i + 1];
        if (address && xmlStrchr(address, '&'))
            return true;
    }
    return false;
}

void onStartElement(void* userData, const xmlChar* localName, const xmlChar* prefix, const xmlChar*,
                    int namespaceCount, const xmlChar** namespaces, int, int, const xmlChar**) {
    auto* scan = static_cast<Scan*>(userData);
    scan->followsCDATA = false;
    if (hasAmpersandInNamespaceAddress(namespaceCount, namespaces))
        scan->refuse();
    if (scan->rootName)
        return;
    QString name = QString::fromUtf8(reinterpret_cast<const char*>(localName));
    if (prefix)
        name.prepend(QString::fromUtf8(reinterpret_cast<const char*>(prefix)) + u':');
    scan->rootName = std::move(name);
}

void onEndElement(void* userData, const xmlChar*, const xmlChar*, const xmlChar*) {
    static_cast<Scan*>(userData)->followsCDATA = false;
}

void onCharacters(void* userData, const xmlChar*, int) {
    static_cast<Scan*>(userData)->followsCDATA = false;
}

// The rewrite's tree joins CDATA sections that follow each other into one, and
// the readers keep only the last block of an element.
void onCDATA(void* userData, const xmlChar*, int) {
    auto* scan = static_cast<Scan*>(userData);
    if (scan->followsCDATA)
        scan->refuse();
    scan->followsCDATA = true;
}

void onComment(void* userData, const xmlChar*) {
    static_cast<Scan*>(userData)->followsCDATA = false;
}

void onProcessingInstruction(void* userData, const xmlChar*, const xmlChar*) {
    static_cast<Scan*>(userData)->followsCDATA = false;
}

// Only a rewrite drops a document type and writes out declared entities.
void onDocumentType(void* userData, const xmlChar*, const xmlChar*, const xmlChar*) {
    static_cast<Scan*>(userData)->refuse();
}

// Errors the parser lets pass (namespaces) and warnings (an unknown version, a
// relative namespace address) are left to the rewrite as well.
void onError(void* userData, xmlErrorPtr) {
    static_cast<Scan*>(userData)->isRefused = true;
}

} // namespace

std::optional<QString> cleanXmlRootElementName(const QByteArray& utf8) {
    if (utf8.isEmpty())
        return std::nullopt;
    ensureSafeXmlLoader();
    Scan scan;
    const ScopedXmlErrorHandler errorHandler(&scan, onError);
    ParserContext context = makeMemoryParserContext(utf8);
    if (!context || !context->sax)
        return std::nullopt;
    scan.context = context.get();
    xmlSAXHandler& handler = *context->sax;
    std::memset(&handler, 0, sizeof handler);
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = onStartElement;
    handler.endElementNs = onEndElement;
    handler.characters = onCharacters;
    handler.cdataBlock = onCDATA;
    handler.comment = onComment;
    handler.processingInstruction = onProcessingInstruction;
    handler.internalSubset = onDocumentType;
    handler.externalSubset = onDocumentType;
    handler.serror = onError;
    context->userData = &scan;
    // Strict: no RECOVER; never NOENT, DTDLOAD, DTDATTR or HUGE; no network.
    xmlCtxtUseOptions(context.get(),
                      XML_PARSE_NONET | XML_PARSE_IGNORE_ENC | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlSwitchEncoding(context.get(), XML_CHAR_ENCODING_UTF8);
    const int status = xmlParseDocument(context.get());
    if (status != 0 || scan.isRefused || !context->wellFormed || !context->nsWellFormed)
        return std::nullopt;
    // The readers take version 1.0 only; the rewrite would write it in.
    if (context->version && !xmlStrEqual(context->version, reinterpret_cast<const xmlChar*>("1.0")))
        return std::nullopt;
    return scan.rootName;
}
