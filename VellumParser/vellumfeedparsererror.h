#pragma once

#include <QString>
#include <optional>

// Why a parse failed. Stays inside the feed library: the fetch session reports every
// failure as an invalid feed.
struct VellumFeedParserError {
    enum class Kind {
        parseError,  // the XML parser stopped, or there was no XML parser to run
        emptyString, // the text, or its bytes, are empty
        invalidFeed, // the feed's kind has no reader, or the document is not a feed
    };
    Kind kind;
    // The XML parser's message when it stopped with one.
    std::optional<QString> parserError;
};
