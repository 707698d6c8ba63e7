#include "ui/feedimage.h"

#include <QPixmap>

std::optional<QIcon> imageFromData(const QByteArray& data) {
    QPixmap pixmap;
    if (data.isEmpty() || !pixmap.loadFromData(data))
        return std::nullopt;
    return QIcon(pixmap);
}
