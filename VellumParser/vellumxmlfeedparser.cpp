#include "VellumParser/vellumxmlfeedparser.h"

#include <libxml/parserInternals.h>
#include <cstring>

#include "VellumParser/elementname.h"
#include "VellumParser/libxmlsupport.h"
#include "VellumParser/safexmlloader.h"

namespace {
// The parse's own errors are read from its context afterwards; this only keeps
// libxml2 from printing them, and those it raises without a context.
void ignoreError(void*, xmlErrorPtr) {}

QString describe(const xmlError* error) {
    if (!error || !error->message)
        return QStringLiteral("malformed XML");
    const QString message = QString::fromUtf8(error->message).trimmed();
    if (error->line > 0)
        return QStringLiteral("line %1: %2").arg(error->line).arg(message);
    return message;
}
} // namespace

const char* VellumXMLFeedParser::Attributes::raw(std::string_view name) const {
    if (!m_pairs)
        return nullptr;
    for (const unsigned char** pair = m_pairs; pair[0]; pair += 2) {
        const char* attributeName = reinterpret_cast<const char*>(pair[0]);
        if (name == attributeName)
            return pair[1] ? reinterpret_cast<const char*>(pair[1]) : "";
    }
    return nullptr;
}

QString VellumXMLFeedParser::Attributes::value(std::string_view name) const {
    const char* text = raw(name);
    if (!text)
        return {};
    QString value = QString::fromUtf8(text);
    // Without entity substitution libxml2 hands "&amp;" in an attribute on as "&#38;".
    if (value.contains(u'&'))
        value.replace(QStringLiteral("&#38;"), QStringLiteral("&"));
    return value;
}

void VellumXMLFeedParser::parse(Completion completion) {
    if (prepare(std::move(completion)))
        return;
    if (!hasXmlKind()) {
        fail(VellumFeedParserError::Kind::parseError);
        return;
    }
    const QByteArray& data = parseString();
    ensureSafeXmlLoader();
    const ScopedXmlErrorHandler errorHandler(nullptr, ignoreError);

    ParserContext context = makeMemoryParserContext(data);
    if (!context || !context->sax) {
        fail(VellumFeedParserError::Kind::parseError, QStringLiteral("out of memory"));
        return;
    }
    // A SAX1 handler keeps libxml2 from resolving namespaces: "dc:date" arrives as
    // written. No entity callbacks: an entity declared in a DTD stays undefined and
    // stops the parse instead of expanding. The last error stays in the context.
    xmlSAXHandler& handler = *context->sax;
    std::memset(&handler, 0, sizeof handler);
    handler.initialized = 1;
    handler.startDocument = onStartDocument;
    handler.startElement = onStartElement;
    handler.endElement = onEndElement;
    handler.characters = onCharacters;
    handler.cdataBlock = onCDATA;
    context->userData = this;
    // The text is UTF-8 whatever its declaration says; never load a DTD or a URL.
    xmlCtxtUseOptions(context.get(),
                      XML_PARSE_NONET | XML_PARSE_IGNORE_ENC | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlSwitchEncoding(context.get(), XML_CHAR_ENCODING_UTF8);

    const int status = xmlParseDocument(context.get());
    if (status != 0 || !context->wellFormed) {
        fail(VellumFeedParserError::Kind::parseError, describe(xmlCtxtGetLastError(context.get())));
        return;
    }
    mergeCachedEntries();
    completeWithFeed();
}

void VellumXMLFeedParser::onStartDocument(void* context) {
    static_cast<VellumXMLFeedParser*>(context)->m_collectedCharacters.clear();
}

void VellumXMLFeedParser::onStartElement(void* context, const unsigned char* name,
                                         const unsigned char** attributes) {
    auto* self = static_cast<VellumXMLFeedParser*>(context);
    if (self->m_xhtml.isActive()) {
        self->m_xhtml.startElement(reinterpret_cast<const char*>(name), attributes);
        return;
    }
    self->didStartElement(ElementName(name).lower(), Attributes(attributes));
}

void VellumXMLFeedParser::onEndElement(void* context, const unsigned char* name) {
    auto* self = static_cast<VellumXMLFeedParser*>(context);
    QString text;
    if (self->m_xhtml.isActive()) {
        if (!self->m_xhtml.endElement(reinterpret_cast<const char*>(name)))
            return;
        text = self->m_xhtml.take();
    } else if (self->m_shouldCollectCharacters) {
        text = QString::fromUtf8(self->m_collectedCharacters.data(),
                                 static_cast<qsizetype>(self->m_collectedCharacters.size()));
        if (!self->m_CDATA.isEmpty() && text.trimmed().isEmpty())
            text = self->m_CDATA;
    }
    self->didEndElement(ElementName(name).lower(), text);
    self->m_CDATA.clear();
    if (self->m_shouldCollectCharacters) {
        self->m_shouldCollectCharacters = false;
        self->m_collectedCharacters.clear();
    }
}

void VellumXMLFeedParser::onCharacters(void* context, const unsigned char* text, int length) {
    auto* self = static_cast<VellumXMLFeedParser*>(context);
    if (self->m_xhtml.isActive() && length > 0)
        self->m_xhtml.characters({reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)});
    else if (self->m_shouldCollectCharacters && length > 0)
        self->m_collectedCharacters.append(reinterpret_cast<const char*>(text),
                                           static_cast<std::size_t>(length));
}

void VellumXMLFeedParser::onCDATA(void* context, const unsigned char* text, int length) {
    auto* self = static_cast<VellumXMLFeedParser*>(context);
    if (self->m_xhtml.isActive()) {
        self->m_xhtml.characters({reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)});
        return;
    }
    // libxml2 hands over only valid UTF-8.
    self->m_CDATA = QString::fromUtf8(reinterpret_cast<const char*>(text), length).trimmed();
}
