/*
 * Paints two one-pixel lines, Mid then Light; a rect at y 10, height 21 puts them on rows 20 and
 * 21.
 */
#include "browser/feeds/separatorcell.h"

#include <QPainter>

void drawSeparatorCell(QPainter& painter, const QRect& rect, const QPalette& palette) {
    const int middle = rect.y() + rect.height() / 2;
    painter.fillRect(QRect(rect.x(), middle, rect.width(), 1), palette.color(QPalette::Mid));
    painter.fillRect(QRect(rect.x(), middle + 1, rect.width(), 1), palette.color(QPalette::Light));
}
