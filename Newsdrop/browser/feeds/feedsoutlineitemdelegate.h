#pragma once

#include <QStyledItemDelegate>

// Paints the sidebar's rows: separators as a line, the two group rows as headings,
// and the unread count in grey at the right end of feed and collection rows.
class FeedsOutlineItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
