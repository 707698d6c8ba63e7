#include "ui/feedimage.h"

#include <QHash>
#include <QPixmap>

std::optional<QIcon> imageFromData(const QByteArray& data) {
    QPixmap pixmap;
    if (data.isEmpty() || !pixmap.loadFromData(data))
        return std::nullopt;
    return QIcon(pixmap);
}

std::optional<QIcon> feedItemImage(const std::shared_ptr<FeedItem>& item, const QByteArray& data) {
    struct Entry {
        std::weak_ptr<FeedItem> item;
        // Held so that its buffer stays alive: the same buffer means the same bytes,
        // so the usual check compares a pointer, not the bytes.
        QByteArray data;
        std::optional<QIcon> image;
    };
    static QHash<const FeedItem*, Entry> cache;
    static int missesSinceSweep = 0;
    if (!item)
        return imageFromData(data);
    const auto found = cache.constFind(item.get());
    if (found != cache.constEnd() && found->item.lock() == item &&
        (found->data.constData() == data.constData() || found->data == data))
        return found->image;
    if (++missesSinceSweep > 256) {
        missesSinceSweep = 0;
        cache.removeIf([](const auto& entry) { return entry.value().item.expired(); });
    }
    std::optional<QIcon> image = imageFromData(data);
    cache.insert(item.get(), Entry{item, data, image});
    return image;
}
