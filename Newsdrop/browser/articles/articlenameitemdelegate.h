#pragma once

#include <QStyledItemDelegate>

// Draws the article list's cells; the name column's saved mark sits after the title.
class ArticleNameItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
