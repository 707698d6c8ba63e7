#include "ui/uisyncdispatcher.h"

#include <QIcon>
#include <QVariantMap>

#include "model/feeditem.h"
#include "model/notificationnames.h"
#include "platform/mainqueue.h"
#include "platform/notificationcenter.h"
#include "ui/feedimage.h"

const std::shared_ptr<UISyncDispatcher>& UISyncDispatcher::shared() {
    static const std::shared_ptr<UISyncDispatcher> instance = std::make_shared<UISyncDispatcher>();
    return instance;
}

namespace {
// A reload of the whole collections waits for the next turn of the main queue.
bool isReloadPending = false;
} // namespace

void UISyncDispatcher::syncUserInterface() {
    platform::assertMainThread();
    Shell* shell = shared()->shell();
    if (!shell)
        return;
    // Each reload reads the whole library: syncs before the reload has run join it.
    if (!isReloadPending) {
        isReloadPending = true;
        platform::dispatchToMain([] {
            isReloadPending = false;
            if (Shell* current = shared()->shell())
                current->updateCollections();
        });
    }
    shell->requestMenuUpdate();
}

void UISyncDispatcher::feedsWereInserted(const FeedGroupPtr&, int, int) {
    syncUserInterface();
}

void UISyncDispatcher::feedsWereRemoved(const FeedGroupPtr&, int, int) {
    syncUserInterface();
}

// The same articles in another order: the collections stay as they are.
void UISyncDispatcher::feedDidMove(const FeedGroupPtr&, int, const FeedGroupPtr&, int) {
    platform::assertMainThread();
    if (m_shell)
        m_shell->requestMenuUpdate();
}

void UISyncDispatcher::feedsWereReset() {
    syncUserInterface();
}

// A refresh or a mark touches a few subscriptions of a library that may hold
// thousands: the collections and the menu follow those alone.
void UISyncDispatcher::syncSubscriptions(const std::vector<FeedItemPtr>& items) {
    platform::assertMainThread();
    if (!m_shell)
        return;
    if (!isReloadPending)
        m_shell->updateCollections(items);
    m_shell->requestMenuUpdate(items);
}

void UISyncDispatcher::articleStatesDidChange(const std::vector<FeedItemPtr>& items) {
    syncSubscriptions(items);
}

void UISyncDispatcher::articlesWereReplaced(const FeedItemPtr& item, const std::vector<FeedItemArticlePtr>&) {
    syncSubscriptions({item});
}

void UISyncDispatcher::feedWasEdited(const FeedPtr& feed) {
    // A group's edit (its name) changes the shape of the menu.
    if (feed && feed->kind() == Feed::Kind::item)
        syncSubscriptions({std::static_pointer_cast<FeedItem>(feed)});
    else
        syncUserInterface();
}

// The library has announced the parse (and the sync path followed) before this call.
void UISyncDispatcher::feedItemDidFinishParsing(const std::shared_ptr<FeedItem>& item,
                                                const std::vector<FeedItemArticlePtr>& newArticles) {
    platform::assertMainThread();
    if (!newArticles.empty()) {
        if (m_shell)
            m_shell->notifyNewArticles(item, newArticles);
    }
    platform::NotificationCenter::defaultCenter().post(
        notificationnames::syncDidReceiveNewArticles, item.get(),
        {{QStringLiteral("newArticles"), !newArticles.empty()}});
}

void UISyncDispatcher::feedItemDidDiscoverFeedItems(const std::shared_ptr<FeedItem>& item,
                                                    const std::vector<std::shared_ptr<FeedItem>>& feedItems) {
    platform::assertMainThread();
    (void)item;
    (void)feedItems;
}

void UISyncDispatcher::feedItemDidFail(const std::shared_ptr<FeedItem>& item,
                                       const std::optional<FeedItemFailure>& error) {
    platform::assertMainThread();
    (void)error;
    if (m_shell)
        m_shell->notifyError(item);
}

void UISyncDispatcher::feedItemHasImageData(const std::shared_ptr<FeedItem>& item) {
    platform::assertMainThread();
    const std::optional<QByteArray> data = item->feedImageData();
    if (!data)
        return;
    const std::optional<QIcon> image = feedItemImage(item, *data);
    if (!image)
        return;
    platform::NotificationCenter::defaultCenter().post(
        notificationnames::syncDidUpdateFeedItemImage, item.get(),
        {{QStringLiteral("image"), QVariant::fromValue(*image)}});
}
