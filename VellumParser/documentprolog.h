#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// What the start of a markup text says before its first element: read without a
// parser, so recognition can tell a page from a feed without reading it all.
struct DocumentProlog {
    // The first element's tag name as written (with its prefix).
    QByteArray rootName;
    // A document type naming html, in any letter case ("<!doctype html>").
    bool hasHtmlDocumentType = false;
};

// Skips a byte-order mark, white space, the XML declaration, processing
// instructions, comments and one document type, in any order, up to the first
// start tag. No value when anything else comes first (text, broken markup) or
// the text ends before an element. Pure function, any thread.
[[nodiscard]] std::optional<DocumentProlog> readDocumentProlog(QByteArrayView utf8);
