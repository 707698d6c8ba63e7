#pragma once

#include <QPalette>
#include <QRect>

class QPainter;

// The line that stands for a separator of the library: a shadow line across the
// middle of `rect` and a light line right below it. The palette's Mid and Light
// roles keep it visible on dark themes too.
void drawSeparatorCell(QPainter& painter, const QRect& rect, const QPalette& palette);
