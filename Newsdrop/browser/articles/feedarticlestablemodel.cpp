/*
 * Serves the article list's rows from a vector of articles and a parallel vector of their entry
 * keys, which setArticles keeps in step. Read marks come from a key-to-read map that is rebuilt
 * from the library the first time a status cell is asked for after refreshStates. Saved marks come
 * from a key set that refreshSavedKeys rebuilds at once. The reload methods only emit dataChanged,
 * so a caller refreshes the maps first and then reloads the cells.
 */
#include "browser/articles/feedarticlestablemodel.h"

#include <QFont>

#include "model/feeditem.h"
#include "model/feedsmanager.h"
#include "model/savedarticlesmanager.h"
#include "ui/feedimage.h"
#include "ui/statusicons.h"

namespace {
// A null article or one without an entry gets an empty key.
QString keyOf(const FeedItemArticlePtr& article) {
    return article && article->entry() ? article->entry()->key() : QString();
}
} // namespace

FeedArticlesTableModel::FeedArticlesTableModel(FeedsManager& feedsManager,
                                               SavedArticlesManager& savedArticlesManager, QObject* parent)
    : QAbstractTableModel(parent), m_feedsManager(feedsManager),
      m_savedArticlesManager(savedArticlesManager) {}

void FeedArticlesTableModel::setArticles(std::vector<FeedItemArticlePtr> articles) {
    beginResetModel();
    m_articles = std::move(articles);
    m_keys.clear();
    m_keys.reserve(m_articles.size());
    for (const FeedItemArticlePtr& article : m_articles)
        m_keys.push_back(keyOf(article));
    // This only marks the read map stale; the map is built on the first status lookup after the
    // reset.
    refreshStates();
    refreshSavedKeys();
    endResetModel();
}

FeedItemArticlePtr FeedArticlesTableModel::articleAt(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= m_articles.size())
        return nullptr;
    return m_articles[static_cast<size_t>(row)];
}

// Called from const lookups, so it writes only mutable members. It stores only the keys that are
// listed in the rows, so the map never holds more entries than there are rows.
void FeedArticlesTableModel::readStates() const {
    m_statesAreStale = false;
    m_isReadByKey.clear();
    // With no rows, the walk of the library is skipped.
    if (m_articles.empty())
        return;
    QSet<QString> listed(m_keys.begin(), m_keys.end());
    for (const FeedItemArticlePtr& article : m_feedsManager.articles(ArticleStateFilter::any)) {
        if (!article->entry())
            continue;
        const QString key = article->entry()->key();
        // The contains check keeps the first library article for a key, so a later duplicate
        // cannot overwrite it.
        if (listed.contains(key) && !m_isReadByKey.contains(key))
            m_isReadByKey.insert(key, article->entry()->state() == VellumEntry::State::read);
    }
}

void FeedArticlesTableModel::refreshSavedKeys() {
    m_savedKeys.clear();
    for (const FeedItemArticlePtr& article : m_savedArticlesManager.savedArticles())
        m_savedKeys.insert(keyOf(article));
}

void FeedArticlesTableModel::reloadStateCells(int row) {
    // The range runs from statusColumn to nameColumn (1 to 2), so it covers both cells.
    emit dataChanged(index(row, statusColumn), index(row, nameColumn));
}

void FeedArticlesTableModel::reloadNameCell(int row) {
    emit dataChanged(index(row, nameColumn), index(row, nameColumn));
}

void FeedArticlesTableModel::reloadAll() {
    // The guard keeps index(-1, …) from being emitted. With 10 rows, the range is (0,0) to (9,2).
    if (!m_articles.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

int FeedArticlesTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_articles.size());
}

int FeedArticlesTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

bool FeedArticlesTableModel::showsUnreadMark(int row) const {
    if (m_statesAreStale)
        readStates();
    // A key the library no longer has counts as unread.
    const auto found = m_isReadByKey.constFind(m_keys[static_cast<size_t>(row)]);
    return found == m_isReadByKey.constEnd() || !*found;
}

QVariant FeedArticlesTableModel::sourceImage(const FeedItemArticle& article) const {
    const FeedItemPtr item = article.feedItem();
    const std::optional<QByteArray> data = item ? item->feedImageData() : std::nullopt;
    // Bytes that do not decode leave the cell empty rather than showing the generic image.
    const std::optional<QIcon> image = data ? feedItemImage(item, *data) : genericFeedImage();
    return image ? QVariant(*image) : QVariant();
}

QVariant FeedArticlesTableModel::data(const QModelIndex& index, int role) const {
    // checkIndex rejects an index of another model or one out of range, which keeps the vector
    // access below within bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    const FeedItemArticlePtr& article = m_articles[static_cast<size_t>(row)];
    // For a null article or a missing entry, every cell of the row is empty.
    if (!article || !article->entry())
        return {};
    const VellumEntry& entry = *article->entry();
    switch (index.column()) {
    case sourceColumn:
        return role == Qt::DecorationRole ? sourceImage(*article) : QVariant();
    case statusColumn:
        if (role == UnreadMarkRole)
            return showsUnreadMark(row);
        if (role == Qt::DecorationRole && showsUnreadMark(row)) {
            const std::optional<QIcon> mark = bundledImage(QStringLiteral("article_unread"));
            return mark ? QVariant(*mark) : QVariant();
        }
        return {};
    case nameColumn:
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return entry.title();
        case Qt::FontRole: {
            QFont font;
            // Boldness follows the row's own entry state, while the unread mark follows the
            // library's article with the same key, so the two can differ.
            font.setBold(entry.state() == VellumEntry::State::unread);
            return font;
        }
        case SavedRole:
            return m_savedKeys.contains(m_keys[static_cast<size_t>(row)]);
        case Qt::DecorationRole:
            if (m_savedKeys.contains(m_keys[static_cast<size_t>(row)])) {
                const std::optional<QIcon> star = bundledImage(QStringLiteral("starred_article"));
                return star ? QVariant(*star) : QVariant();
            }
            return {};
        default:
            return {};
        }
    default:
        return {};
    }
}

Qt::ItemFlags FeedArticlesTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // No item is editable.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
