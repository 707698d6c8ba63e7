#pragma once

#include <QAction>
#include <QVariant>
#include <memory>
#include <variant>

#include "model/feed.h"
#include "model/feeditemarticle.h"

// What a menu item stands for: a library entry, an article, or nothing. Held
// strongly, as the item's owner, so an item never points at a freed object; the
// whole menu is rebuilt after every change anyway.
using RepresentedObject = std::variant<std::monostate, FeedPtr, FeedItemArticlePtr>;
Q_DECLARE_METATYPE(RepresentedObject)

inline void setRepresentedObject(QAction* action, RepresentedObject object) {
    action->setData(QVariant::fromValue(std::move(object)));
}

[[nodiscard]] inline RepresentedObject representedObject(const QAction* action) {
    const QVariant data = action->data();
    if (!data.canConvert<RepresentedObject>())
        return {};
    return data.value<RepresentedObject>();
}

[[nodiscard]] inline FeedPtr representedFeed(const QAction* action) {
    const RepresentedObject object = representedObject(action);
    const auto* feed = std::get_if<FeedPtr>(&object);
    return feed ? *feed : nullptr;
}

[[nodiscard]] inline FeedItemArticlePtr representedArticle(const QAction* action) {
    const RepresentedObject object = representedObject(action);
    const auto* article = std::get_if<FeedItemArticlePtr>(&object);
    return article ? *article : nullptr;
}
