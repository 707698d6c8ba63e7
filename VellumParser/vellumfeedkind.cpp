/*
 * Maps each feed kind to the fixed English word shown for it, such as RSS for rss and JSON for
 * json.
 */
#include "VellumParser/vellumfeedkind.h"

QString displayName(VellumFeedKind kind) {
    switch (kind) {
    case VellumFeedKind::unknown:
        return QStringLiteral("Unknown");
    case VellumFeedKind::rss:
        return QStringLiteral("RSS");
    case VellumFeedKind::rdf:
        return QStringLiteral("RDF");
    case VellumFeedKind::atom:
        return QStringLiteral("Atom");
    case VellumFeedKind::html:
        return QStringLiteral("HTML");
    case VellumFeedKind::opml:
        return QStringLiteral("OPML");
    case VellumFeedKind::json:
        return QStringLiteral("JSON");
    }
    // Reached only for a value outside the listed kinds, such as one cast from an integer; it
    // reads like unknown.
    return QStringLiteral("Unknown");
}
