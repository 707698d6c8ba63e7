#include "app/statusmenu/countedicon.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QIcon countedIcon(const QIcon& icon, const QString& text) {
    if (text.isEmpty())
        return icon;
    QIcon result;
    for (int side : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        icon.paint(&painter, QRect(0, 0, side, side));
        QFont font;
        font.setBold(true);
        font.setPixelSize(std::max(7, side * 9 / 16));
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        const qreal height = metrics.height();
        const qreal width =
            std::min<qreal>(side, std::max(height, metrics.horizontalAdvance(text) + height / 2));
        const QRectF badge(side - width, side - height, width, height);
        QPainterPath path;
        path.addRoundedRect(badge, height / 2, height / 2);
        painter.fillPath(path, QColor(0xd0, 0x21, 0x1c));
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, metrics.elidedText(text, Qt::ElideRight, width));
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}
