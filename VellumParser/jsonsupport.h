#pragma once

// simdjson for the library's own sources; public headers never include this.

#include <QByteArray>
#include <optional>
#include <simdjson.h>

// simdjson reads up to SIMDJSON_PADDING bytes past the text; a buffer with that much
// room after its text is read where it lies instead of being copied first.
inline simdjson::simdjson_result<simdjson::dom::element> parseJson(simdjson::dom::parser& parser,
                                                                   const QByteArray& utf8) {
    const bool hasPadding =
        utf8.capacity() - utf8.size() >= static_cast<qsizetype>(simdjson::SIMDJSON_PADDING);
    return parser.parse(utf8.constData(), static_cast<std::size_t>(utf8.size()), !hasPadding);
}

// Calls `use` with a parser fit for `utf8`. Each thread keeps one parser for documents
// up to 1 MiB, so ordinary feeds do not allocate its buffers at every parse (recognition
// and the reader share it); a larger document gets a parser that goes away with it.
template <typename Use> auto withJsonParser(const QByteArray& utf8, Use use) {
    constexpr qsizetype reusedParserLimit = 1024 * 1024;
    thread_local simdjson::dom::parser sharedParser(reusedParserLimit);
    std::optional<simdjson::dom::parser> ownParser;
    if (utf8.size() > reusedParserLimit)
        ownParser.emplace();
    return use(ownParser ? *ownParser : sharedParser);
}
