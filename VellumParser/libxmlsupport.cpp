#include "VellumParser/libxmlsupport.h"

#include <libxml/globals.h>
#include <libxml/parserInternals.h>
#include <limits>

namespace {
void ignoreGenericMessage(void*, const char*, ...) {}
} // namespace

ParserContext makeMemoryParserContext(const QByteArray& utf8) {
    if (utf8.size() > std::numeric_limits<int>::max())
        return nullptr;
    return ParserContext(xmlCreateMemoryParserCtxt(utf8.constData(), static_cast<int>(utf8.size())));
}

ScopedXmlErrorHandler::ScopedXmlErrorHandler(void* context, xmlStructuredErrorFunc handler)
    : m_savedStructured(xmlStructuredError), m_savedStructuredContext(xmlStructuredErrorContext),
      m_savedGeneric(xmlGenericError), m_savedGenericContext(xmlGenericErrorContext) {
    xmlSetStructuredErrorFunc(context, handler);
    xmlSetGenericErrorFunc(nullptr, ignoreGenericMessage);
}

ScopedXmlErrorHandler::~ScopedXmlErrorHandler() {
    xmlSetStructuredErrorFunc(m_savedStructuredContext, m_savedStructured);
    xmlSetGenericErrorFunc(m_savedGenericContext, m_savedGeneric);
}
