#pragma once

// libxml2 handles for the library's own sources; public headers never include this.

#include <QByteArray>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <memory>

#include "VellumParser/xmlerrorhandler.h"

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
