#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <vector>

#include "model/feeditemarticle.h"

class FeedsManager;
class SavedArticlesManager;

// The rows of the feeds browser's article list: one article per row, in the order
// given. Read marks follow the library's article with the same entry key and saved
// marks the saved articles' keys; both are looked up in maps, so painting never walks
// the library. The read map is made again at the first look after the rows or the
// states changed. Main thread only.
class FeedArticlesTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { sourceColumn, statusColumn, nameColumn, ColumnCount };
    enum Role {
        UnreadMarkRole = Qt::UserRole, // bool: the status cell shows the unread mark
        SavedRole,                     // bool: the name cell shows the saved mark
    };

    FeedArticlesTableModel(FeedsManager& feedsManager, SavedArticlesManager& savedArticlesManager,
                           QObject* parent = nullptr);

    [[nodiscard]] const std::vector<FeedItemArticlePtr>& articles() const { return m_articles; }
    // Replaces every row (a reset).
    void setArticles(std::vector<FeedItemArticlePtr> articles);
    [[nodiscard]] FeedItemArticlePtr articleAt(int row) const;

    // The library's read states or the saved articles changed.
    void refreshStates() { m_statesAreStale = true; }
    void refreshSavedKeys();
    // Tells the views that the status and name cells of `row` changed.
    void reloadStateCells(int row);
    void reloadNameCell(int row);
    void reloadAll();

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    [[nodiscard]] bool showsUnreadMark(int row) const;
    void readStates() const;
    [[nodiscard]] QVariant sourceImage(const FeedItemArticle& article) const;

    FeedsManager& m_feedsManager;
    SavedArticlesManager& m_savedArticlesManager;
    std::vector<FeedItemArticlePtr> m_articles;
    std::vector<QString> m_keys;
    // First library article per key wins, as a walk in library order would find it.
    mutable QHash<QString, bool> m_isReadByKey;
    mutable bool m_statesAreStale = true;
    QSet<QString> m_savedKeys;
};
