#pragma once

#include <QByteArray>
#include <QIcon>
#include <memory>
#include <optional>

class FeedItem;

// The icon made from a subscription's icon bytes; none when they do not decode.
[[nodiscard]] std::optional<QIcon> imageFromData(const QByteArray& data);

// The icon of `item`'s icon bytes `data`, decoded once and kept until the item
// gets other bytes or goes away, so every menu item of the feed shares one
// icon. Main thread only.
[[nodiscard]] std::optional<QIcon> feedItemImage(const std::shared_ptr<FeedItem>& item,
                                                 const QByteArray& data);
