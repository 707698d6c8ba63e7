#include "browser/feeds/articletitlesearch.h"

namespace {

// The folded form of `text` by the rules, character runs of any kind.
QString foldedSlowly(const QString& text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString result;
    result.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size();) {
        const QChar unit = decomposed.at(i);
        qsizetype length = 1;
        char32_t codePoint = unit.unicode();
        if (unit.isHighSurrogate() && i + 1 < decomposed.size() && decomposed.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(unit, decomposed.at(i + 1));
            length = 2;
        }
        // Simple case folding keeps "ß" apart from "ss"; full folding, as a reader
        // expects, joins them. The capital form would fold to "ß" first.
        if (codePoint == U'\u00DF' || codePoint == U'\u1E9E')
            result += QLatin1String("ss");
        else if (!QChar::isMark(codePoint))
            result.append(decomposed.constData() + i, length);
        i += length;
    }
    return result.toCaseFolded();
}

} // namespace

QString ArticleTitleSearch::folded(const QString& text) {
    // Marks are dropped, so the reordering a decomposition does among them changes
    // nothing: each character folds on its own, and the folds of the characters of the
    // basic plane are kept. ASCII needs no decomposition at all.
    static QHash<char16_t, QString> foldedCharacters;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit < 0x80) {
            result += QChar(unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit);
        } else if (QChar::isSurrogate(unit)) {
            const qsizetype length = QChar::isHighSurrogate(unit) && i + 1 < text.size() ? 2 : 1;
            result += foldedSlowly(text.mid(i, length));
            i += length - 1;
        } else {
            auto found = foldedCharacters.constFind(unit);
            if (found == foldedCharacters.constEnd())
                found = foldedCharacters.insert(unit, foldedSlowly(QString(QChar(unit))));
            result += *found;
        }
    }
    return result;
}

std::vector<FeedItemArticlePtr> ArticleTitleSearch::matching(const std::vector<FeedItemArticlePtr>& articles,
                                                             const QString& text) {
    const QString needle = folded(text);
    std::vector<FeedItemArticlePtr> result;
    for (const FeedItemArticlePtr& article : articles) {
        if (!article || !article->entry())
            continue;
        const QString& title = article->entry()->title();
        auto found = m_foldedTitles.constFind(title);
        if (found == m_foldedTitles.constEnd())
            found = m_foldedTitles.insert(title, folded(title));
        if (found->contains(needle))
            result.push_back(article);
    }
    return result;
}
