#pragma once

#include <QByteArray>
#include <QString>

#include "VellumParser/vellumfeedkind.h"

// Says what a fetched text is. The caller passes the text as both arguments;
// on return `textToParse` holds what the chosen reader must read: the text
// itself for JSON, for what is no document and for a clean XML document
// (well-formed as it stands, no document type), else the document re-written
// as well-formed UTF-8 XML without a DTD. A text that is neither JSON nor
// readable XML prints "Could not parse feed: " and the reason, and gives
// `unknown`. Keeps no state; runs on the caller's thread.
[[nodiscard]] VellumFeedKind detectFeedKind(const QString& text, QString& textToParse);
// The same on a UTF-8 text; `textToParse` shares `utf8` when it is handed back as
// fetched, so a clean document is never copied.
[[nodiscard]] VellumFeedKind detectFeedKind(const QByteArray& utf8, QByteArray& textToParse);

// What recognition found, for a reader to read in the same pass as its check.
struct FeedRecognition {
    VellumFeedKind kind = VellumFeedKind::unknown;
    // What the chosen reader must read.
    QByteArray textToParse;
    // `textToParse` is the text as fetched, not yet checked to be JSON or clean XML:
    // the reader checks it as it reads (VellumFeedParser::setTextIsUnchecked).
    bool isUnchecked = false;
};

// detectFeedKind without the pass over the whole text: the kind comes from the text's
// start (a JSON object or array, a page, an XML root element after a clean prolog),
// and the reader checks the rest. Texts whose start says nothing take
// detectFeedKind's way. Keeps no state; runs on the caller's thread.
[[nodiscard]] FeedRecognition recogniseFeed(const QByteArray& utf8);

// The same, with every XML-like text re-written, clean or not; what the quick
// path for clean documents is checked against.
[[nodiscard]] VellumFeedKind detectFeedKindByRewriting(const QString& text, QString& textToParse);

// The kind a root element's tag name stands for, case-insensitively: rss,
// rdf (any name beginning so, such as "rdf:RDF"), feed (atom), html, opml.
[[nodiscard]] VellumFeedKind feedKindForRootElement(const QString& name);
