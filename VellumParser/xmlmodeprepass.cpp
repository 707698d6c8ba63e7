/*
 * Rewrites a page's text in one pass and copies lazily: `copied` marks how much of the input has
 * reached `out`, and only an '&' outside a skipped section flushes that run and writes a
 * replacement. Comments, CDATA sections and processing instructions are jumped over whole, so
 * ampersands inside them stay as written. HTML-only names become decimal numeric references. The
 * five XML names are kept, and so is any name ending in ';' when the document declares entities.
 */
#include "VellumParser/xmlmodeprepass.h"

#include <QList>
#include <QStringView>
#include <algorithm>
#include <array>

#include "VellumParser/htmlentities.h"

namespace {

constexpr std::array<QStringView, 5> xmlNames{u"amp", u"lt", u"gt", u"quot", u"apos"};

struct Skipped {
    QStringView open;
    QStringView close;
};

constexpr std::array<Skipped, 3> skippedSections{{{u"<!--", u"-->"}, {u"<![CDATA[", u"]]>"}, {u"<?", u"?>"}}};

bool isAsciiLetterOrDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isDigit(QChar c, bool hex) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (hex && ((u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')));
}

// Length of a numeric reference "&#...;" or "&#x...;" at `at`, or 0.
qsizetype numericReferenceLength(QStringView text, qsizetype at) {
    // Steps past "&#". For "&#x41;" at 0, hex is set, digits start at 3, ';' sits at 5, and the
    // length is 6.
    qsizetype i = at + 2;
    const bool hex = i < text.size() && (text[i] == u'x' || text[i] == u'X');
    if (hex)
        ++i;
    const qsizetype digits = i;
    while (i < text.size() && isDigit(text[i], hex))
        ++i;
    // "&#;", "&#x;" and "&#12" with no ';' are not references and return 0.
    if (i == digits || i >= text.size() || text[i] != u';')
        return 0;
    return i + 1 - at;
}

void appendNumeric(QString& out, const QString& characters) {
    // Goes by code point, so a character outside the BMP gives one reference rather than two
    // surrogate halves.
    for (char32_t codePoint : characters.toUcs4()) {
        out.append(u"&#");
        out.append(QString::number(static_cast<uint>(codePoint)));
        out.append(u';');
    }
}

} // namespace

QString preparedForXmlMode(const QString& text) {
    // Documents that declare their own entities keep unknown names for the parser.
    const bool declaresEntities = text.contains(u"<!ENTITY");
    const QStringView view(text);
    QString out;
    out.reserve(text.size() + text.size() / 16);
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'<') {
            bool skipped = false;
            for (const Skipped& section : skippedSections) {
                if (!view.sliced(i).startsWith(section.open))
                    continue;
                const qsizetype end = text.indexOf(section.close, i + section.open.size());
                // A section with no end runs to the end of the text, so nothing after its opening
                // is rewritten.
                i = end < 0 ? text.size() : end + section.close.size();
                skipped = true;
                break;
            }
            if (!skipped)
                ++i;
            continue;
        }
        if (c != u'&') {
            ++i;
            continue;
        }
        // Flushes the unchanged run since the last rewrite.
        out.append(view.sliced(copied, i - copied));
        if (i + 1 < text.size() && text[i + 1] == u'#') {
            const qsizetype length = numericReferenceLength(view, i);
            if (length > 0) {
                // XML writes hexadecimal references with a lower-case 'x' only.
                if (text[i + 2] == u'X')
                    out.append(u"&#x").append(view.sliced(i + 3, length - 3));
                else
                    out.append(view.sliced(i, length));
                i += length;
            } else {
                out.append(u"&amp;");
                ++i;
            }
            copied = i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size() && isAsciiLetterOrDigit(text[end]))
            ++end;
        const QStringView name = view.sliced(i + 1, end - i - 1);
        // "&b=2" stops at '=' with no ';', so it becomes "&amp;b=2".
        const bool hasSemicolon = end < text.size() && text[end] == u';' && !name.isEmpty();
        const bool isXmlName =
            hasSemicolon && std::find(xmlNames.begin(), xmlNames.end(), name) != xmlNames.end();
        if (const auto characters = hasSemicolon && !isXmlName ? htmlNamedReference(name) : std::nullopt) {
            appendNumeric(out, *characters);
            i = end + 1;
        } else if (isXmlName || (hasSemicolon && declaresEntities)) {
            out.append(view.sliced(i, end + 1 - i));
            i = end + 1;
        } else {
            out.append(u"&amp;");
            ++i;
        }
        copied = i;
    }
    // Returns the input itself when no '&' was rewritten, so no copy is made.
    if (copied == 0)
        return text;
    out.append(view.sliced(copied));
    return out;
}
