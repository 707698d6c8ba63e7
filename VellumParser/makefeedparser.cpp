/*
 * Builds the parser that matches a feed's kind, handing it the feed, the UTF-8 bytes and the
 * encoding the text was decoded with. The QString overload converts the text with compactUtf8 and
 * then uses the byte overload.
 */
#include "VellumParser/feedtextdecoding.h"
#include "VellumParser/vellumatomfeedparser.h"
#include "VellumParser/vellumfeedparser.h"
#include "VellumParser/vellumjsonfeedparser.h"
#include "VellumParser/vellumopmlfeedparser.h"
#include "VellumParser/vellumrssfeedparser.h"

std::unique_ptr<VellumFeedParser> makeFeedParser(VellumFeedKind kind, VellumFeedPtr feed, QByteArray utf8Text,
                                                 QStringConverter::Encoding usedStringEncoding) {
    switch (kind) {
    // RSS and RDF share one parser. Each case moves its arguments into the new parser and returns
    // it at once.
    case VellumFeedKind::rss:
    case VellumFeedKind::rdf:
        return std::make_unique<VellumRSSFeedParser>(std::move(feed), std::move(utf8Text),
                                                     usedStringEncoding);
    case VellumFeedKind::atom:
        return std::make_unique<VellumAtomFeedParser>(std::move(feed), std::move(utf8Text),
                                                      usedStringEncoding);
    case VellumFeedKind::json:
        return std::make_unique<VellumJSONFeedParser>(std::move(feed), std::move(utf8Text),
                                                      usedStringEncoding);
    // These kinds, and any value that no case names, fall through to the OPML parser after the
    // switch.
    case VellumFeedKind::opml:
    case VellumFeedKind::html:
    case VellumFeedKind::unknown:
        break;
    }
    return std::make_unique<VellumOPMLFeedParser>(std::move(feed), std::move(utf8Text), usedStringEncoding);
}

std::unique_ptr<VellumFeedParser> makeFeedParser(VellumFeedKind kind, VellumFeedPtr feed, const QString& text,
                                                 QStringConverter::Encoding usedStringEncoding) {
    return makeFeedParser(kind, std::move(feed), compactUtf8(text), usedStringEncoding);
}
