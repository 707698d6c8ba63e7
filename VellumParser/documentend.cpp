/*
 * Checks with a byte scan, no parser, whether an XML text's first element has its end tag: it
 * skips the prolog, reads the root start tag's name, finds where that tag ends, then searches
 * backward for a matching end tag after it. A negative position from the markupscan helpers means
 * the text ended inside a construct, which counts as not closed.
 */
#include "VellumParser/documentend.h"

#include <QByteArray>

#include "VellumParser/markupscan.h"

namespace {

using markupscan::Brackets;
using markupscan::pastClosingAngle;
using markupscan::pastText;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isNameEnd(char c) {
    return isSpace(c) || c == '/' || c == '>';
}

} // namespace

bool xmlRootElementCloses(QByteArrayView text) {
    qsizetype at = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    // The prolog: declarations, processing instructions, comments, blanks.
    while (at >= 0 && at < text.size()) {
        if (isSpace(text[at]))
            ++at;
        else if (text.sliced(at).startsWith("<?"))
            at = pastText(text, at + 2, "?>");
        else if (text.sliced(at).startsWith("<!--"))
            at = pastText(text, at + 4, "-->");
        else if (text.sliced(at).startsWith("<!"))
            at = pastClosingAngle(text, at + 2, Brackets::nest);
        else
            break;
    }
    if (at < 0)
        return false;
    // No markup after the prolog leaves nothing to check, so it counts as closed.
    if (at >= text.size() || text[at] != '<')
        return true;
    qsizetype nameEnd = at + 1;
    while (nameEnd < text.size() && !isNameEnd(text[nameEnd]))
        ++nameEnd;
    const QByteArrayView name = text.sliced(at + 1, nameEnd - at - 1);
    if (name.isEmpty())
        return true;
    // The end of the start tag, outside quoted attribute values.
    const qsizetype pastTag = pastClosingAngle(text, nameEnd, Brackets::plain);
    if (pastTag < 0)
        return false;
    const qsizetype tagEnd = pastTag - 1;
    // tagEnd is the tag's '>'; a '/' just before it is a self-closing root.
    if (text[tagEnd - 1] == '/')
        return true;
    // The last end tag of that name; what follows it is no concern here.
    QByteArray endTag = "</";
    endTag += name.toByteArray();
    // Each candidate must be followed by optional blanks and '>', so "</feedx>" for root "feed" is
    // passed over and the next earlier one tried, until the candidates reach the start tag.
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
