#include "VellumParser/documentend.h"

#include <QByteArray>

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isNameEnd(char c) {
    return isSpace(c) || c == '/' || c == '>';
}

// The position after the markup that ends with `end`, or -1 when the text ends first.
qsizetype skipPast(QByteArrayView text, qsizetype from, QByteArrayView end) {
    const qsizetype at = text.indexOf(end, from);
    return at < 0 ? -1 : at + end.size();
}

// A document type declaration, its internal subset and quoted texts included.
qsizetype skipDeclaration(QByteArrayView text, qsizetype from) {
    int depth = 0;
    char quote = 0;
    for (qsizetype i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            --depth;
        } else if (c == '>' && depth <= 0) {
            return i + 1;
        }
    }
    return -1;
}

} // namespace

bool xmlRootElementCloses(QByteArrayView text) {
    qsizetype at = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    // The prolog: declarations, processing instructions, comments, blanks.
    while (at >= 0 && at < text.size()) {
        if (isSpace(text[at]))
            ++at;
        else if (text.sliced(at).startsWith("<?"))
            at = skipPast(text, at + 2, "?>");
        else if (text.sliced(at).startsWith("<!--"))
            at = skipPast(text, at + 4, "-->");
        else if (text.sliced(at).startsWith("<!"))
            at = skipDeclaration(text, at + 2);
        else
            break;
    }
    if (at < 0)
        return false;
    if (at >= text.size() || text[at] != '<')
        return true;
    qsizetype nameEnd = at + 1;
    while (nameEnd < text.size() && !isNameEnd(text[nameEnd]))
        ++nameEnd;
    const QByteArrayView name = text.sliced(at + 1, nameEnd - at - 1);
    if (name.isEmpty())
        return true;
    // The end of the start tag, outside quoted attribute values.
    char quote = 0;
    qsizetype tagEnd = -1;
    for (qsizetype i = nameEnd; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            tagEnd = i;
            break;
        }
    }
    if (tagEnd < 0)
        return false;
    if (text[tagEnd - 1] == '/')
        return true;
    // The last end tag of that name; what follows it is no concern here.
    QByteArray endTag = "</";
    endTag += name.toByteArray();
    for (qsizetype found = text.lastIndexOf(endTag); found > tagEnd;
         found = text.first(found).lastIndexOf(endTag)) {
        qsizetype i = found + endTag.size();
        while (i < text.size() && isSpace(text[i]))
            ++i;
        if (i < text.size() && text[i] == '>')
            return true;
    }
    return false;
}
