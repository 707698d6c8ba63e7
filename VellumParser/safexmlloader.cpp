/*
 * Initialises libxml2 and installs, once per process, an external entity loader that returns no
 * input.
 */
#include "VellumParser/safexmlloader.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <mutex>

namespace {
// Returning null gives libxml2 no input for any external load it asks for.
xmlParserInputPtr refuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) {
    return nullptr;
}
} // namespace

void ensureSafeXmlLoader() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(refuseExternalEntity);
    });
}
