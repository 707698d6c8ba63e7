#pragma once

#include <QByteArrayView>

// Small scanners over markup text, for the readers that look at a document's start
// or end without a parser. Positions are indexes into `text`; -1 means the text
// ended before the markup did.
namespace markupscan {

// The position just past the first `end` at or after `from`.
[[nodiscard]] inline qsizetype pastText(QByteArrayView text, qsizetype from, QByteArrayView end) {
    const qsizetype at = text.indexOf(end, from);
    return at < 0 ? -1 : at + end.size();
}

enum class Brackets { plain, nest };

// The position just past the '>' that closes the markup whose inside starts at
// `from`. A '>' in a quoted text does not close it; with Brackets::nest, neither
// does one inside brackets (a document type's internal subset).
[[nodiscard]] inline qsizetype pastClosingAngle(QByteArrayView text, qsizetype from, Brackets brackets) {
    char quote = 0;
    int depth = 0;
    for (qsizetype i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (brackets == Brackets::nest && c == '[') {
            ++depth;
        } else if (brackets == Brackets::nest && c == ']') {
            --depth;
        } else if (c == '>' && depth <= 0) {
            return i + 1;
        }
    }
    return -1;
}

} // namespace markupscan
