/*
 * Reads a markup text's prolog byte by byte: each turn of the loop skips blanks, then one
 * declaration, processing instruction, comment or the first document type, until a start tag gives
 * the root name. The document type's own name sets hasHtmlDocumentType. A negative position from
 * the markupscan helpers means an unterminated construct, which gives no value.
 */
#include "VellumParser/documentprolog.h"

#include "VellumParser/markupscan.h"

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

bool isNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool isNameCharacter(char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only the text side is folded, and only ASCII, so lowerCase must already be lower case.
bool startsWithIgnoringCase(QByteArrayView text, qsizetype at, QByteArrayView lowerCase) {
    if (text.size() - at < lowerCase.size())
        return false;
    for (qsizetype i = 0; i < lowerCase.size(); ++i) {
        if (lower(text[at + i]) != lowerCase[i])
            return false;
    }
    return true;
}

qsizetype skipSpace(QByteArrayView text, qsizetype at) {
    while (at < text.size() && isSpace(text[at]))
        ++at;
    return at;
}

qsizetype nameEnd(QByteArrayView text, qsizetype at) {
    while (at < text.size() && isNameCharacter(text[at]))
        ++at;
    return at;
}

} // namespace

std::optional<DocumentProlog> readDocumentProlog(QByteArrayView utf8) {
    DocumentProlog prolog;
    bool hasDocumentType = false;
    qsizetype i = utf8.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (;;) {
        i = skipSpace(utf8, i);
        if (i >= utf8.size() || utf8[i] != '<')
            return std::nullopt;
        const QByteArrayView rest = utf8.sliced(i);
        if (rest.startsWith("<?")) {
            i = markupscan::pastText(utf8, i + 2, "?>");
            if (i < 0)
                return std::nullopt;
        } else if (rest.startsWith("<!--")) {
            i = markupscan::pastText(utf8, i + 4, "-->");
            if (i < 0)
                return std::nullopt;
        } else if (!hasDocumentType && startsWithIgnoringCase(utf8, i, "<!doctype")) {
            hasDocumentType = true;
            const qsizetype nameStart = skipSpace(utf8, i + 9);
            const qsizetype end = nameEnd(utf8, nameStart);
            // The name must be exactly four characters, so "html5" or "htmlx" does not count.
            prolog.hasHtmlDocumentType =
                end - nameStart == 4 && startsWithIgnoringCase(utf8, nameStart, "html");
            // Quoted texts and an internal subset may hold '>'.
            i = markupscan::pastClosingAngle(utf8, end, markupscan::Brackets::nest);
            if (i < 0)
                return std::nullopt;
        } else if (rest.size() > 1 && isNameStart(rest[1])) {
            // The name runs to the first non-name byte: "<rdf:RDF xmlns" gives "rdf:RDF".
            prolog.rootName = rest.sliced(1, nameEnd(utf8, i + 1) - i - 1).toByteArray();
            return prolog;
        } else {
            return std::nullopt;
        }
    }
}
