#pragma once

// libxml2 handles for the library's own sources; public headers never include this.

#include <QByteArray>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <memory>

#include "VellumParser/xmlerrorhandler.h"

struct ParserContextDeleter {
    void operator()(xmlParserCtxt* context) const {
        // A SAX parse that meets entity declarations keeps them in a document of the
        // context's own, which freeing the context leaves behind.
        if (context->myDoc)
            xmlFreeDoc(context->myDoc);
        xmlFreeParserCtxt(context);
    }
};
using ParserContext = std::unique_ptr<xmlParserCtxt, ParserContextDeleter>;

struct XmlDocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using XmlDocument = std::unique_ptr<xmlDoc, XmlDocumentDeleter>;

// A parser context that reads `utf8` where it lies, a few kilobytes at a time, instead
// of a copy of the whole text (which xmlCreateMemoryParserCtxt makes); `utf8` must
// outlive the context. The text is read as UTF-8. Null when out of memory or larger
// than libxml2 takes.
[[nodiscard]] ParserContext makeMemoryParserContext(const QByteArray& utf8);
