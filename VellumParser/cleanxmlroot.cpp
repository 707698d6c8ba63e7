/*
 * Runs one strict SAX2 pass over UTF-8 bytes and returns the root element's qualified name only
 * when CleanXmlCheck finds the document clean. Every callback forwards to the Scan's check. The
 * start callback also records the first element's name. The Scan lives on this function's stack
 * and is reached through the context's userData and the scoped error handler, so both are used
 * only while xmlParseDocument runs here.
 */
#include "VellumParser/cleanxmlroot.h"

#include <libxml/parserInternals.h>
#include <libxml/xmlstring.h>
#include <cstring>

#include "VellumParser/cleanxmlcheck.h"
#include "VellumParser/libxmlsupport.h"
#include "VellumParser/safexmlloader.h"

namespace {

// Per-parse state handed to every callback as userData.
struct Scan {
    explicit Scan(xmlParserCtxtPtr context) : check(context) {}
    CleanXmlCheck check;
    std::optional<QString> rootName;
};

void onStartElement(void* userData, const xmlChar* localName, const xmlChar* prefix, const xmlChar*,
                    int namespaceCount, const xmlChar** namespaces, int, int, const xmlChar**) {
    auto* scan = static_cast<Scan*>(userData);
    scan->check.startElement(namespaceCount, namespaces);
    // Only the first element, the root, is named; later start tags are still checked.
    if (scan->rootName)
        return;
    QString name = QString::fromUtf8(reinterpret_cast<const char*>(localName));
    // For example, prefix "atom" and local name "feed" give "atom:feed".
    if (prefix)
        name.prepend(QString::fromUtf8(reinterpret_cast<const char*>(prefix)) + u':');
    scan->rootName = std::move(name);
}

void onEndElement(void* userData, const xmlChar*, const xmlChar*, const xmlChar*) {
    static_cast<Scan*>(userData)->check.other();
}

void onCharacters(void* userData, const xmlChar*, int) {
    static_cast<Scan*>(userData)->check.other();
}

void onCDATA(void* userData, const xmlChar*, int) {
    static_cast<Scan*>(userData)->check.cdata();
}

void onComment(void* userData, const xmlChar*) {
    static_cast<Scan*>(userData)->check.other();
}

void onProcessingInstruction(void* userData, const xmlChar*, const xmlChar*) {
    static_cast<Scan*>(userData)->check.other();
}

void onDocumentType(void* userData, const xmlChar*, const xmlChar*, const xmlChar*) {
    static_cast<Scan*>(userData)->check.documentType();
}

void onError(void* userData, xmlErrorPtr) {
    static_cast<Scan*>(userData)->check.error();
}

} // namespace

std::optional<QString> cleanXmlRootElementName(const QByteArray& utf8) {
    // Empty input gives none without creating a parser.
    if (utf8.isEmpty())
        return std::nullopt;
    ensureSafeXmlLoader();
    ParserContext context = makeMemoryParserContext(utf8);
    if (!context || !context->sax)
        return std::nullopt;
    Scan scan(context.get());
    const ScopedXmlErrorHandler errorHandler(&scan, onError);
    xmlSAXHandler& handler = *context->sax;
    // Zeroing the handler leaves every callback not set below null, so only these callbacks run.
    std::memset(&handler, 0, sizeof handler);
    // The SAX2 magic makes libxml2 call startElementNs and endElementNs with namespace data.
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = onStartElement;
    handler.endElementNs = onEndElement;
    handler.characters = onCharacters;
    handler.cdataBlock = onCDATA;
    handler.comment = onComment;
    handler.processingInstruction = onProcessingInstruction;
    // Both subsets refuse, so any document type, internal or external, makes the text unclean.
    handler.internalSubset = onDocumentType;
    handler.externalSubset = onDocumentType;
    handler.serror = onError;
    context->userData = &scan;
    CleanXmlCheck::useStrictOptions(context.get());
    const int status = xmlParseDocument(context.get());
    // Even when a root was found, an unclean document gives none.
    if (!scan.check.isClean(status))
        return std::nullopt;
    return scan.rootName;
}
