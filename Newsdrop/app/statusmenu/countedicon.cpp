#include "app/statusmenu/countedicon.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "ui/statusicons.h"

QString compactCount(qint64 count) {
    return count > 999 ? QStringLiteral("999+") : QString::number(count);
}

QImage tintedGlyph(const QImage& image, const QColor& foreground) {
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            if (alpha == 0)
                continue;
            const QColor color = QColor::fromRgb(pixel);
            if (color.hsvSaturation() > 60 && color.value() > 40)
                continue; // a coloured mark keeps its colour
            if (color.lightness() > 200) {
                line[x] = qRgba(0, 0, 0, 0); // a light rim separates marks: it becomes a gap
                continue;
            }
            line[x] = qRgba(foreground.red(), foreground.green(), foreground.blue(),
                            alpha * foreground.alpha() / 255);
        }
    }
    return result;
}

namespace {

void drawBadge(QPainter& painter, int side, const QString& text, bool paused) {
    QFont font;
    font.setBold(true);
    const qreal height = std::max(8.0, side * 0.5);
    qreal pixelSize = std::max(6.0, height * 0.82);
    qreal textWidth = 0;
    // Smaller type before a badge wider than the icon.
    while (true) {
        font.setPixelSize(int(pixelSize));
        textWidth = QFontMetricsF(font).horizontalAdvance(text);
        if (textWidth + height * 0.4 <= side || pixelSize <= 6)
            break;
        pixelSize -= 1;
    }
    const qreal width = std::min<qreal>(side, std::max(height, textWidth + height * 0.4));
    const QRectF badge(side - width, side - height, width, height);
    QPainterPath path;
    path.addRoundedRect(badge, height / 2, height / 2);
    // Paused, the badge turns grey so that the red stroke stays readable across it.
    painter.fillPath(path, paused ? QColor(0x80, 0x80, 0x80) : QColor(0xd0, 0x21, 0x1c));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, text);
}

} // namespace

QIcon statusItemIcon(const QIcon& glyph, const StatusIconLook& look) {
    QIcon result;
    for (int side : {16, 22, 24, 32, 48, 64}) {
        QPixmap glyphPixmap(side, side);
        glyphPixmap.fill(Qt::transparent);
        {
            QPainter painter(&glyphPixmap);
            glyph.paint(&painter, QRect(0, 0, side, side));
        }
        const QImage source = glyphPixmap.toImage();
        // The palette need not describe the panel (a dark top bar over a light
        // theme, or no theme at all), so a thin halo in the opposite tone keeps the
        // glyph readable on either.
        const QColor haloColor =
            look.foreground.lightness() < 128 ? QColor(255, 255, 255, 170) : QColor(0, 0, 0, 170);
        const QImage halo = tintedGlyph(source, haloColor);
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        for (const QPoint offset : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)})
            painter.drawImage(offset, halo);
        painter.drawImage(QPoint(0, 0), tintedGlyph(source, look.foreground));
        painter.setRenderHint(QPainter::Antialiasing);
        if (!look.badge.isEmpty())
            drawBadge(painter, side, look.badge, look.paused);
        if (look.paused)
            drawPausedStroke(painter, QRectF(0, 0, side, side));
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}
