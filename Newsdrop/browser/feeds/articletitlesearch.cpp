#include "browser/feeds/articletitlesearch.h"

QString ArticleTitleSearch::folded(const QString& text) {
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
