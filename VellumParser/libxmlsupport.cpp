/*
 * Lets libxml2 read a QByteArray in place through a pair of I/O callbacks, and replaces libxml2's
 * global error callbacks for the life of a scope. makeMemoryParserContext heap-allocates a
 * TextReader, which readText advances and closeText deletes. ScopedXmlErrorHandler saves the
 * structured and generic handlers with their contexts in its constructor and puts them back in its
 * destructor. Nested scopes therefore restore correctly only when they end in reverse order.
 */
#include "VellumParser/libxmlsupport.h"

#include <libxml/globals.h>
#include <libxml/parserInternals.h>
#include <algorithm>
#include <cstring>
#include <limits>

namespace {
// Installed as the generic handler, so libxml2's unstructured messages are dropped rather than
// printed.
void ignoreGenericMessage(void*, const char*, ...) {}

// What the context has read of the text so far; freed when libxml2 closes its input.
struct TextReader {
    const char* next;
    const char* end;
};

int readText(void* context, char* buffer, int length) {
    auto* reader = static_cast<TextReader*>(context);
    // Copies at most `length` bytes; a return of 0, once the text is used up, ends libxml2's
    // input.
    const auto count = static_cast<int>(std::min<std::ptrdiff_t>(length, reader->end - reader->next));
    std::memcpy(buffer, reader->next, static_cast<std::size_t>(count));
    reader->next += count;
    return count;
}

int closeText(void* context) {
    delete static_cast<TextReader*>(context);
    return 0;
}
} // namespace

ParserContext makeMemoryParserContext(const QByteArray& utf8) {
    if (utf8.size() > std::numeric_limits<int>::max())
        return nullptr;
    auto* reader = new TextReader{utf8.constData(), utf8.constData() + utf8.size()};
    // libxml2 closes the input, and so frees the reader, even when it fails here.
    return ParserContext(
        xmlCreateIOParserCtxt(nullptr, nullptr, readText, closeText, reader, XML_CHAR_ENCODING_UTF8));
}

ScopedXmlErrorHandler::ScopedXmlErrorHandler(void* context, xmlStructuredErrorFunc handler)
    : m_savedStructured(xmlStructuredError), m_savedStructuredContext(xmlStructuredErrorContext),
      m_savedGeneric(xmlGenericError), m_savedGenericContext(xmlGenericErrorContext) {
    xmlSetStructuredErrorFunc(context, handler);
    // The context is null because ignoreGenericMessage never reads it.
    xmlSetGenericErrorFunc(nullptr, ignoreGenericMessage);
}

ScopedXmlErrorHandler::~ScopedXmlErrorHandler() {
    xmlSetStructuredErrorFunc(m_savedStructuredContext, m_savedStructured);
    xmlSetGenericErrorFunc(m_savedGenericContext, m_savedGeneric);
}
