#include "VellumParser/removinghtmltags.h"

#include <QHash>
#include <QStringView>

// Both searches below are hand-written forms of the regular expressions
// "<[^/]*/>" and "((<[^>]*>)([^<]*)(<[^>]*>))". A backtracking engine retries
// them from every "<" and goes quadratic on long texts full of "<"; here each
// scan moves forward only, with the same matches.

namespace {

// Text with every "<[^/]*/>" match removed. When the first "/" after a "<" is
// not followed by ">", every "<" before that "/" fails the same way, so the
// search resumes after it.
QString withoutSelfClosingRuns(const QString& text) {
    QString out;
    qsizetype copied = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf(u'<', from);
        if (open < 0)
            break;
        const qsizetype slash = text.indexOf(u'/', open + 1);
        if (slash < 0)
            break;
        if (slash + 1 < text.size() && text[slash + 1] == u'>') {
            out.append(QStringView(text).sliced(copied, open - copied));
            copied = slash + 2;
            from = copied;
        } else {
            from = slash + 1;
        }
    }
    if (copied == 0)
        return text;
    out.append(QStringView(text).sliced(copied));
    return out;
}

struct TagPair {
    QStringView whole;
    QStringView firstTag;
    QStringView secondTag;
};

// The next "(<[^>]*>)([^<]*)(<[^>]*>)" match at or after `from`. Only the
// first "<" can start a match: a later start meets the same ">" and "<" and
// fails the same way.
std::optional<TagPair> nextTagPair(const QString& text, qsizetype& from) {
    const qsizetype open = text.indexOf(u'<', from);
    if (open < 0)
        return std::nullopt;
    const qsizetype close = text.indexOf(u'>', open + 1);
    if (close < 0)
        return std::nullopt;
    const qsizetype secondOpen = text.indexOf(u'<', close + 1);
    if (secondOpen < 0)
        return std::nullopt;
    const qsizetype secondClose = text.indexOf(u'>', secondOpen + 1);
    if (secondClose < 0)
        return std::nullopt;
    from = secondClose + 1;
    const QStringView view(text);
    return TagPair{view.sliced(open, secondClose + 1 - open), view.sliced(open, close + 1 - open),
                   view.sliced(secondOpen, secondClose + 1 - secondOpen)};
}

QStringView elementName(QStringView tag) {
    qsizetype end = 1;
    while (end < tag.size() && tag[end] != u' ' && tag[end] != u'>')
        ++end;
    return tag.sliced(1, end - 1);
}

// Global literal removals over the working text. A removal that finds
// nothing is remembered until some later removal changes the text, so tags
// that repeat all through a page are searched for once.
class Remover {
  public:
    explicit Remover(QString text) : working(std::move(text)) {}

    void removeAll(QStringView needle) {
        const QString key = needle.toString();
        const auto absent = absentSince.constFind(key);
        if (absent != absentSince.cend() && *absent == changes)
            return;
        const qsizetype before = working.size();
        working.remove(key);
        if (working.size() == before)
            absentSince.insert(key, changes);
        else
            ++changes;
    }

    [[nodiscard]] QString result() && { return std::move(working); }

  private:
    QString working;
    QHash<QString, quint64> absentSince;
    quint64 changes = 0;
};

} // namespace

QString removingHTMLTags(const QString& text) {
    if (text.isEmpty())
        return text;
    Remover remover(withoutSelfClosingRuns(text));
    qsizetype from = 0;
    while (const auto pair = nextTagPair(text, from)) {
        const QStringView name = elementName(pair->firstTag);
        if (name == u"head" || name == u"script" || name == u"style") {
            remover.removeAll(pair->whole);
        } else {
            remover.removeAll(pair->firstTag);
            remover.removeAll(pair->secondTag);
        }
    }
    return std::move(remover).result();
}
