/*
 * Turns HTML into preview text in one forward scan. previewTextFromHtml finds each tag, hands the
 * text before it to a TextWriter, and maps the tag to a break, a bullet, a change of preformatted
 * depth or nothing. TextWriter holds at most one pending space and one pending break, and writes
 * them only when visible text follows, so white space and breaks at either end vanish. Comments
 * and skipped elements such as script are jumped over whole, and plain content skips the scan.
 */
#include "app/statusmenu/previewtext.h"

#include <QSet>
#include <QStringView>

#include "VellumParser/htmlentities.h"
#include "VellumParser/vellumcontent.h"

namespace {

// Ordered from weakest to strongest, so addBreak can keep the larger of two pending breaks.
enum class Break { none, line, paragraph };

// Names arrive lowercased from the scanner; any name not listed, including an empty one, is inline
// and gives no break.
Break breakOf(QStringView name) {
    static const QSet<QString> paragraphs = {
        QStringLiteral("p"),       QStringLiteral("div"),     QStringLiteral("h1"),
        QStringLiteral("h2"),      QStringLiteral("h3"),      QStringLiteral("h4"),
        QStringLiteral("h5"),      QStringLiteral("h6"),      QStringLiteral("ul"),
        QStringLiteral("ol"),      QStringLiteral("dl"),      QStringLiteral("blockquote"),
        QStringLiteral("pre"),     QStringLiteral("table"),   QStringLiteral("hr"),
        QStringLiteral("section"), QStringLiteral("article"), QStringLiteral("header"),
        QStringLiteral("footer"),  QStringLiteral("aside"),   QStringLiteral("figure"),
        QStringLiteral("address"), QStringLiteral("nav"),     QStringLiteral("main"),
        QStringLiteral("details"), QStringLiteral("summary"), QStringLiteral("form"),
        QStringLiteral("fieldset")};
    static const QSet<QString> lines = {
        QStringLiteral("br"), QStringLiteral("li"),         QStringLiteral("tr"),     QStringLiteral("dt"),
        QStringLiteral("dd"), QStringLiteral("figcaption"), QStringLiteral("caption")};
    const QString key = name.toString();
    if (paragraphs.contains(key))
        return Break::paragraph;
    if (lines.contains(key))
        return Break::line;
    return Break::none;
}

bool isSkippedElement(QStringView name) {
    return name == u"script" || name == u"style" || name == u"head" || name == u"title" ||
           name == u"template" || name == u"noscript";
}

// Only a letter, '/', '!' or '?' after '<' opens a tag; with anything else the '<' stays as text.
bool isTagStart(QChar c) {
    return c.isLetter() || c == u'/' || c == u'!' || c == u'?';
}

// The end of the tag opened at `open` (the index of its '>'), quotes respected;
// -1 when the text ends first.
qsizetype tagEnd(const QString& html, qsizetype open) {
    // Null outside quotes. Inside one it holds the opening quote, so a '>' in an attribute value
    // such as title="a>b" does not end the tag.
    QChar quote;
    for (qsizetype i = open + 1; i < html.size(); ++i) {
        const QChar c = html[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return i;
        }
    }
    return -1;
}

class TextWriter {
  public:
    // References are decoded first, so &nbsp; arrives as U+00A0 and is kept below as a visible
    // character rather than collapsed.
    void addText(QStringView raw, bool preformatted) {
        const QString text = decodeHTMLCharacterReferences(raw.toString());
        for (const QChar c : text) {
            // Inside pre every character is kept, and a newline counts like a <br>.
            if (preformatted) {
                if (c == u'\n') {
                    lineBreak();
                } else {
                    flushBreak();
                    m_out += c;
                    m_pendingSpace = false;
                }
                continue;
            }
            // A run of white space becomes one pending space. None is kept at the start of the
            // output or next to a pending break, since the break already separates the words.
            if (c.isSpace() && c != QChar(0xa0)) {
                m_pendingSpace = !m_out.isEmpty() && m_pendingBreak == Break::none;
                continue;
            }
            flushBreak();
            if (m_pendingSpace)
                m_out += u' ';
            m_pendingSpace = false;
            m_out += c;
        }
    }

    // A break before any output is dropped, and of several pending breaks only the strongest is
    // written. For example, "</p><div>" gives one blank line, not two.
    void addBreak(Break kind) {
        if (kind == Break::none)
            return; // an inline tag: "a <b>b</b>" keeps its space
        m_pendingSpace = false;
        if (m_out.isEmpty())
            return;
        if (kind > m_pendingBreak)
            m_pendingBreak = kind;
    }

    // Trace: none becomes line, then paragraph, so "a<br><br>b" gives "a\n\nb"; a third <br>
    // leaves it at paragraph.
    void lineBreak() {
        // A <br> counts every time: two in a row leave a blank line.
        m_pendingSpace = false;
        if (m_pendingBreak == Break::line)
            m_pendingBreak = Break::paragraph;
        else if (m_pendingBreak == Break::none)
            m_pendingBreak = Break::line;
        // At the start of the output nothing is kept, so leading <br>s add nothing.
        if (m_out.isEmpty())
            m_pendingBreak = Break::none;
    }

    // The bullet is written at once so the item's text follows it. At the start of the output the
    // line break before it is dropped, because addBreak ignores breaks then.
    void bullet() {
        addBreak(Break::line);
        flushBreak();
        m_out += QStringLiteral("• ");
        m_pendingSpace = false;
    }

    [[nodiscard]] QString text() const { return m_out; }

  private:
    void flushBreak() {
        if (m_pendingBreak == Break::line)
            m_out += u'\n';
        else if (m_pendingBreak == Break::paragraph)
            m_out += QStringLiteral("\n\n");
        m_pendingBreak = Break::none;
    }

    QString m_out;
    Break m_pendingBreak = Break::none;
    bool m_pendingSpace = false;
};

} // namespace

// i is where the search for the next '<' starts, and textStart is where unflushed text begins. A
// '<' that opens no tag therefore stays inside the pending text.
QString previewTextFromHtml(const QString& html) {
    TextWriter writer;
    // Depth of nested pre elements, clamped at zero so that a stray </pre> cannot cancel a later
    // <pre>.
    int preformatted = 0;
    qsizetype textStart = 0;
    qsizetype i = 0;
    const auto flushText = [&](qsizetype end) {
        if (end > textStart)
            writer.addText(QStringView(html).sliced(textStart, end - textStart), preformatted > 0);
    };
    while (i < html.size()) {
        const qsizetype open = html.indexOf(u'<', i);
        // A '<' as the last character ends the scan, and the final flush keeps it as text.
        if (open < 0 || open + 1 >= html.size())
            break;
        if (!isTagStart(html[open + 1])) {
            i = open + 1; // a '<' in text, such as "a < b"
            continue;
        }
        flushText(open);
        if (QStringView(html).sliced(open).startsWith(u"<!--")) {
            const qsizetype close = html.indexOf(QStringLiteral("-->"), open + 4);
            // An unterminated comment hides everything after it.
            i = textStart = close < 0 ? html.size() : close + 3;
            continue;
        }
        const qsizetype close = tagEnd(html, open);
        if (close < 0) {
            textStart = i = html.size(); // a tag cut off at the end shows nothing
            break;
        }
        const bool isEnd = html[open + 1] == u'/';
        // The name runs from after '<' or '</' over letters, digits, '-' and ':'. For "<!DOCTYPE"
        // or "<?xml" it is empty and gives no break.
        qsizetype nameStart = open + (isEnd ? 2 : 1);
        qsizetype nameEnd = nameStart;
        while (nameEnd < close &&
               (html[nameEnd].isLetterOrNumber() || html[nameEnd] == u'-' || html[nameEnd] == u':'))
            ++nameEnd;
        const QString name = html.sliced(nameStart, nameEnd - nameStart).toLower();
        i = textStart = close + 1;

        // A self-closed form such as <script/> has nothing to skip. Without an end tag, the rest
        // of the input is dropped.
        if (!isEnd && isSkippedElement(name) && html[close - 1] != u'/') {
            // Everything up to the matching end tag goes, whatever it holds.
            const qsizetype endTag =
                html.indexOf(QStringLiteral("</") + name, close + 1, Qt::CaseInsensitive);
            const qsizetype endClose = endTag < 0 ? -1 : html.indexOf(u'>', endTag);
            i = textStart = endClose < 0 ? html.size() : endClose + 1;
            continue;
        }
        // <br> and </br> both break a line.
        if (name == u"br") {
            writer.lineBreak();
        } else if (name == u"li" && !isEnd) {
            writer.bullet();
        } else if (name == u"pre") {
            // Opening and closing pre both ask for a paragraph break.
            preformatted = std::max(0, preformatted + (isEnd ? -1 : 1));
            writer.addBreak(Break::paragraph);
        } else {
            writer.addBreak(breakOf(name));
        }
    }
    // Text after the last tag, or the whole input when it holds no tag.
    flushText(html.size());
    return writer.text();
}

// Plain content comes back unchanged, with no decoding of references and no collapsing of white
// space.
QString previewText(const VellumContent& content) {
    if (content.mimeType() == VellumContent::MIMEType::plain)
        return content.content();
    return previewTextFromHtml(content.content());
}
