#pragma once

// libxml2 handles for the library's own sources; public headers never include this.

#include <QByteArray>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <memory>

struct ParserContextDeleter {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};
using ParserContext = std::unique_ptr<xmlParserCtxt, ParserContextDeleter>;

struct XmlDocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using XmlDocument = std::unique_ptr<xmlDoc, XmlDocumentDeleter>;

// A parser context over `utf8`; null when out of memory or larger than libxml2 takes.
[[nodiscard]] ParserContext makeMemoryParserContext(const QByteArray& utf8);

// While it lives, libxml2's messages on this thread go to `handler`, those raised
// without a parser context (failed encoding conversions) included, and nothing is
// printed to standard error. Restores the thread's earlier handlers when it ends.
class ScopedXmlErrorHandler {
  public:
    ScopedXmlErrorHandler(void* context, xmlStructuredErrorFunc handler);
    ~ScopedXmlErrorHandler();
    ScopedXmlErrorHandler(const ScopedXmlErrorHandler&) = delete;
    ScopedXmlErrorHandler& operator=(const ScopedXmlErrorHandler&) = delete;

  private:
    xmlStructuredErrorFunc m_savedStructured;
    void* m_savedStructuredContext;
    xmlGenericErrorFunc m_savedGeneric;
    void* m_savedGenericContext;
};
