/*
 * Collapses white-space runs in a title, returning the input unchanged when isCollapsed finds it
 * already in one-line form.
 */
#include "VellumParser/feedtitle.h"

namespace {
bool isWhiteSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

// White space at either end, any non-blank white space, or a blank followed by more white space
// means work is needed; the end checks keep text[i + 1] in range.
bool isCollapsed(const QString& text) {
    if (text.isEmpty())
        return true;
    if (isWhiteSpace(text.front().unicode()) || isWhiteSpace(text.back().unicode()))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (isWhiteSpace(c) && (c != u' ' || isWhiteSpace(text[i + 1].unicode())))
            return false;
    }
    return true;
}
} // namespace

QString collapsedTitle(const QString& text) {
    if (isCollapsed(text))
        return text;
    QString result;
    result.reserve(text.size());
    bool pendingBlank = false;
    for (const QChar c : text) {
        if (isWhiteSpace(c.unicode())) {
            pendingBlank = !result.isEmpty();
            continue;
        }
        if (pendingBlank)
            result.append(u' ');
        pendingBlank = false;
        result.append(c);
    }
    return result;
}
