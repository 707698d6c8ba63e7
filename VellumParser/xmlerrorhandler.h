#pragma once

// Included by sources that run libxml2 (the library's and the OPML import's) only.

#include <libxml/xmlerror.h>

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
