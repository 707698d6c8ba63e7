#pragma once

// Included by the library's sources that run libxml2 only.

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

// What makes a document unclean, for a strict SAX2 pass that would hand it to the
// readers as fetched: a document type (only a rewrite writes out declared entities),
// two CDATA sections next to each other (the rewrite's tree joins them, and the
// readers keep an element's last block), a namespace address holding '&' (the rewrite
// escapes it once more), any error or warning, a namespace error, or a version other
// than 1.0. A pass feeds it its events; `refuse` stops the parse at once.
class CleanXmlCheck {
  public:
    explicit CleanXmlCheck(xmlParserCtxtPtr context) : m_context(context) {}

    // Strict options for the pass: no recovery, no NOENT, DTDLOAD, DTDATTR or HUGE,
    // no network, the text taken as UTF-8 whatever it declares.
    static void useStrictOptions(xmlParserCtxtPtr context);

    [[nodiscard]] bool isRefused() const { return m_isRefused; }
    void refuse();

    void startElement(int namespaceCount, const xmlChar** namespaces);
    void cdata();
    // Any other event: an element's end, text, a comment, a processing instruction.
    void other() { m_followsCDATA = false; }
    void documentType() { refuse(); }
    // Errors the parser lets pass (namespaces) and warnings count as well.
    void error() { m_isRefused = true; }

    // After xmlParseDocument returned `status`: whether the text was clean throughout.
    [[nodiscard]] bool isClean(int status) const;

  private:
    xmlParserCtxtPtr m_context;
    bool m_isRefused = false;
    bool m_followsCDATA = false;
};
