/*
 * Puts the name column's icon to the right of its text and centers the icons of every other
 * column, after the standard options are filled.
 */
#include "browser/articles/articlenameitemdelegate.h"

#include "browser/articles/feedarticlestablemodel.h"

void ArticleNameItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() == FeedArticlesTableModel::nameColumn)
        option->decorationPosition = QStyleOptionViewItem::Right;
    else
        option->decorationAlignment = Qt::AlignCenter;
}
