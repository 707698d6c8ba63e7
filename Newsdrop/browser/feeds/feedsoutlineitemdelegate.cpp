/*
 * Paints the sidebar's rows according to the RowKindRole and CounterRole data of each index.
 * Separator rows get only drawSeparatorCell, and collection group rows get a bold font and the
 * placeholder text colour. A row with a counter paints its text in a narrowed rectangle and the
 * counter right-aligned in the strip that is freed.
 */
#include "browser/feeds/feedsoutlineitemdelegate.h"

#include <QApplication>
#include <QPainter>

#include "browser/feeds/feedsoutlineviewdatacontroller.h"
#include "browser/feeds/separatorcell.h"

namespace {

using RowKind = FeedsOutlineViewDataController::RowKind;

RowKind rowKind(const QModelIndex& index) {
    return static_cast<RowKind>(index.data(FeedsOutlineViewDataController::RowKindRole).toInt());
}

} // namespace

void FeedsOutlineItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Headings are bold and take the placeholder colour for their text.
    if (rowKind(index) == RowKind::collectionGroup) {
        option->font.setBold(true);
        option->palette.setColor(QPalette::Text, option->palette.color(QPalette::PlaceholderText));
    }
}

void FeedsOutlineItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const RowKind kind = rowKind(index);
    if (kind == RowKind::separator) {
        drawSeparatorCell(*painter, option.rect, option.palette);
        return;
    }
    const QString counter = index.data(FeedsOutlineViewDataController::CounterRole).toString();
    // A row without a counter keeps the default painting.
    if (counter.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QFontMetrics metrics(option.font);
    const int margin = metrics.horizontalAdvance(QLatin1Char(' '));
    // One space's width is kept on each side of the counter: with a 4px space and a 14px "12", the
    // strip is 22px wide.
    const int counterWidth = metrics.horizontalAdvance(counter) + 2 * margin;
    QStyleOptionViewItem textOption = option;
    // The text ends where the counter strip begins, so a long title is cut short before the
    // counter.
    textOption.rect.setRight(option.rect.right() - counterWidth);
    // The selection highlight spans the whole row, the counter included.
    if (option.state & QStyle::State_Selected) {
        // The full-width highlight is drawn first without text or icon; the narrowed paint below
        // then draws the text on top of it.
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        background.icon = QIcon();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);
    }
    QStyledItemDelegate::paint(painter, textOption, index);
    // The counter's rectangle is one margin narrower than its strip, so right-aligned text stays
    // one space clear of the row's right edge (22px strip, 18px rectangle).
    const QRect counterRect(option.rect.right() - counterWidth, option.rect.y(), counterWidth - margin,
                            option.rect.height());
    // Saving and restoring keeps this font and pen from affecting later painting.
    painter->save();
    painter->setFont(option.font);
    // The disabled text colour makes the counter grey; a selected row uses the highlighted text
    // colour instead.
    painter->setPen(option.state & QStyle::State_Selected
                        ? option.palette.color(QPalette::HighlightedText)
                        : option.palette.color(QPalette::Disabled, QPalette::Text));
    painter->drawText(counterRect, Qt::AlignRight | Qt::AlignVCenter, counter);
    painter->restore();
}
