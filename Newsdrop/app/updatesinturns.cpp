#include "app/updatesinturns.h"

#include <QTimer>
#include <algorithm>
#include <memory>

#include "model/feeditem.h"
#include "model/feedsmanager.h"

namespace {

// Enough to keep every transfer slot busy without holding the event loop for long.
constexpr size_t firstFetchesPerTurn = 16;

// Fetches `items[next...]` a slice per turn, in library order. A subscription removed or
// stopped in the meantime (it has no timer then) is skipped.
void startFirstFetches(QObject* context, std::shared_ptr<std::vector<std::weak_ptr<FeedItem>>> items,
                       size_t next) {
    const size_t end = std::min(items->size(), next + firstFetchesPerTurn);
    for (; next < end; ++next) {
        if (const auto item = (*items)[next].lock(); item && item->vellumSessionTimer())
            item->parse();
    }
    if (next < items->size()) {
        QTimer::singleShot(0, context, [context, items = std::move(items), next]() mutable {
            startFirstFetches(context, std::move(items), next);
        });
    }
}

} // namespace

void startUpdatesInTurns(FeedsManager& manager, const std::vector<FeedPtr>& feeds, QObject* context) {
    if (!manager.allowUpdates())
        return;
    // Every timer starts now; the first fetches go out a slice per turn of the event
    // loop, so a large library (or import) neither holds the event loop (nor a quit
    // asked for meanwhile) while every session begins.
    auto items = std::make_shared<std::vector<std::weak_ptr<FeedItem>>>();
    for (const auto& item : FeedsManager::feedItems(feeds)) {
        item->startUpdating(false);
        items->push_back(item);
    }
    startFirstFetches(context, std::move(items), 0);
}
