// Every fetched body reaches recognition unchecked.
#include <QString>
#include <libxml/parser.h>

#include <cstddef>
#include <cstdint>

#include "VellumParser/feedkinddetection.h"

namespace {

// Parses the UTF-8 form with libxml2, with network access off and error and warning output
// silenced. Only whether a document came back is kept; the pointer is compared after the free,
// never dereferenced.
bool isWellFormed(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    xmlDocPtr doc = xmlReadMemory(utf8.constData(), static_cast<int>(utf8.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlFreeDoc(doc);
    return doc != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString textToParse = text;
    const VellumFeedKind kind = detectFeedKind(text, textToParse);
    // A JSON feed must reach the reader exactly as it arrived; only the XML kinds may be
    // rewritten.
    if (kind == VellumFeedKind::json && textToParse != text)
        __builtin_trap();
    // Whatever was re-written must be a document the readers can read strictly.
    if (textToParse != text && !isWellFormed(textToParse))
        __builtin_trap();
    return 0;
}
