/*
 * Scans markup bytes once, without parsing them, for a start tag carrying too many attribute
 * names. The main loop jumps from one '<' to the next. It skips comments, CDATA sections,
 * declarations and processing instructions whole. After a script or style start tag it jumps to
 * the matching close, so raw text is never read as tags. All character tests are ASCII-only, so
 * other bytes are never letters or spaces.
 */
#include "VellumParser/attributebound.h"

#include <cstring>

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// `lowerCase` must already be lowercase, since only the text's A-Z is folded. The check returns
// false when fewer bytes than its length remain.
bool startsWithIgnoringCase(QByteArrayView text, qsizetype at, const char* lowerCase) {
    const auto length = static_cast<qsizetype>(std::strlen(lowerCase));
    if (text.size() - at < length)
        return false;
    for (qsizetype i = 0; i < length; ++i) {
        char c = text[at + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerCase[i])
            return false;
    }
    return true;
}

// Where the text after `at` holds `end`, past it; the text's end when it does not.
qsizetype skipPast(QByteArrayView text, qsizetype at, QByteArrayView end) {
    const qsizetype found = text.indexOf(end, at);
    return found < 0 ? text.size() : found + end.size();
}

// Past the first "</name" (any case) after `at`: the raw text of script and style.
qsizetype skipRawText(QByteArrayView text, qsizetype at, const char* closing) {
    // Returns the position of the "</" itself, not past it. The main loop then meets that '<'
    // followed by '/' and steps over it one byte at a time.
    for (qsizetype i = text.indexOf("</", at); i >= 0; i = text.indexOf("</", i + 2)) {
        if (startsWithIgnoringCase(text, i, closing))
            return i;
    }
    return text.size();
}

} // namespace

bool hasElementWithTooManyAttributes(QByteArrayView text) {
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf('<', i);
        // A '<' as the very last byte can start no tag.
        if (open < 0 || open + 1 >= text.size())
            return false;
        const char next = text[open + 1];
        if (text.sliced(open).startsWith("<!--")) {
            i = skipPast(text, open + 4, "-->");
            continue;
        }
        if (text.sliced(open).startsWith("<![CDATA[")) {
            i = skipPast(text, open + 9, "]]>");
            continue;
        }
        // This comes after the comment and CDATA tests, so that those are skipped to their own
        // terminators rather than cut off at the first '>'.
        if (next == '?' || next == '!') {
            i = skipPast(text, open + 2, ">");
            continue;
        }
        // For a case such as "a < b" or "</p>", a '<' not followed by a name start is stepped over
        // by one byte.
        if (!isLetter(next) && next != '_' && next != ':') {
            i = open + 1;
            continue;
        }
        // A start tag: count the names after the element's own, outside quoted values.
        const bool isScript = startsWithIgnoringCase(text, open + 1, "script");
        const bool isStyle = startsWithIgnoringCase(text, open + 1, "style");
        int names = 0;
        char quote = 0;
        bool inToken = true; // the element's name
        bool afterEquals = false;
        qsizetype j = open + 1;
        // Example `<a href="x" b c=d>`: "a" is the element's name and is never counted; "href",
        // "b" and "c" each follow a separator and count, making 3. "x" is quoted and "d" follows
        // '=', so neither counts.
        for (; j < text.size(); ++j) {
            const char c = text[j];
            if (quote) {
                if (c == quote)
                    quote = 0;
                continue;
            }
            if (c == '>')
                break;
            // A quote starts a value, so the token it forms is not counted. Inside the quotes,
            // even '>' is skipped by the branch above.
            if (c == '"' || c == '\'') {
                quote = c;
                inToken = true;
                afterEquals = false;
                continue;
            }
            if (isSpace(c) || c == '/') {
                inToken = false;
                continue;
            }
            if (c == '=') {
                afterEquals = true;
                inToken = false;
                continue;
            }
            if (!inToken) {
                // A new token: a value after '=' or another attribute's name.
                if (!afterEquals && ++names > maximumAttributesPerElement)
                    return true;
                inToken = true;
            }
            // A value's first character clears afterEquals, so a following name counts again. A
            // space after '=' leaves afterEquals set, so in "a= b" the "b" is still the value.
            afterEquals = false;
        }
        // With no '>' left, j equals the size and i passes the end, which ends the loop.
        i = j + 1;
        if (isScript)
            i = skipRawText(text, i, "</script");
        else if (isStyle)
            i = skipRawText(text, i, "</style");
    }
    return false;
}
