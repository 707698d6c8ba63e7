#pragma once

// simdjson for the library's own sources; public headers never include this.

#include <QByteArray>
#include <simdjson.h>

// simdjson reads up to SIMDJSON_PADDING bytes past the text; a buffer with that much
// room after its text is read where it lies instead of being copied first.
inline simdjson::simdjson_result<simdjson::dom::element> parseJson(simdjson::dom::parser& parser,
                                                                  const QByteArray& utf8) {
    const bool hasPadding = utf8.capacity() - utf8.size() >= static_cast<qsizetype>(simdjson::SIMDJSON_PADDING);
    return parser.parse(utf8.constData(), static_cast<std::size_t>(utf8.size()), !hasPadding);
}
