/*
 * Carries out CleanXmlCheck's event checks. refuse records the verdict and stops libxml2 at once.
 * m_followsCDATA tracks whether the last event was a CDATA block. isClean combines the parse
 * status with these flags and with the context's own well-formedness flags.
 */
#include "VellumParser/cleanxmlcheck.h"

#include <libxml/parserInternals.h>
#include <libxml/xmlstring.h>

void CleanXmlCheck::useStrictOptions(xmlParserCtxtPtr context) {
    xmlCtxtUseOptions(context,
                      XML_PARSE_NONET | XML_PARSE_IGNORE_ENC | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // Switching after the options makes the parser decode the bytes as UTF-8 whatever the document
    // declares.
    xmlSwitchEncoding(context, XML_CHAR_ENCODING_UTF8);
}

void CleanXmlCheck::refuse() {
    m_isRefused = true;
    xmlStopParser(m_context);
}

void CleanXmlCheck::startElement(int namespaceCount, const xmlChar** namespaces) {
    m_followsCDATA = false;
    for (int i = 0; i < namespaceCount; ++i) {
        // libxml2 passes namespaces as prefix/address pairs, so the address is at the odd index; a
        // null address is skipped.
        const xmlChar* address = namespaces[2 * i + 1];
        if (address && xmlStrchr(address, '&')) {
            refuse();
            return;
        }
    }
}

void CleanXmlCheck::cdata() {
    // Only start-element, other and this call change the flag, so two CDATA events with nothing
    // between them refuse.
    if (m_followsCDATA)
        refuse();
    m_followsCDATA = true;
}

bool CleanXmlCheck::isClean(int status) const {
    // A missing version counts as clean.
    if (status != 0 || m_isRefused || !m_context->wellFormed || !m_context->nsWellFormed)
        return false;
    // The readers take version 1.0 only; the rewrite would write it in.
    return !m_context->version || xmlStrEqual(m_context->version, reinterpret_cast<const xmlChar*>("1.0"));
}
