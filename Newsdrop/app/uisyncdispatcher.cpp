/*
 * Turns the outcome of a subscription's refresh into interface work. It reports new articles or
 * errors through the AppDelegate, syncs the collections and the menu, and posts named
 * notifications with the item as sender.
 */
#include "app/uisyncdispatcher.h"

#include <QIcon>
#include <QVariantMap>

#include "app/appdelegate.h"
#include "app/statusmenu/menuextramanager.h"
#include "model/feeditem.h"
#include "platform/notificationcenter.h"
#include "ui/feedimage.h"

const std::shared_ptr<UISyncDispatcher>& UISyncDispatcher::shared() {
    static const std::shared_ptr<UISyncDispatcher> instance = std::make_shared<UISyncDispatcher>();
    return instance;
}

void UISyncDispatcher::syncUserInterface() {
    AppDelegate* app = AppDelegate::shared();
    // When AppDelegate::shared() is null, nothing syncs and no menu update is asked for.
    if (!app)
        return;
    app->updateCollections();
    app->menuExtraManager().requestMenuUpdate();
}

void UISyncDispatcher::feedItemDidFinishParsing(const std::shared_ptr<FeedItem>& item,
                                                const std::vector<FeedItemArticlePtr>& newArticles) {
    if (!newArticles.empty()) {
        if (AppDelegate* app = AppDelegate::shared())
            app->notifyNewArticles(item, newArticles);
    }
    // This posts even when there are no new articles. Its newArticles entry tells listeners which
    // case it is, for example false after a refresh that found only known articles.
    syncUserInterface();
    platform::NotificationCenter::defaultCenter().post(
        didReceiveNewArticlesNotification, item.get(),
        {{QStringLiteral("newArticles"), !newArticles.empty()}});
}

void UISyncDispatcher::feedItemDidDiscoverFeedItems(const std::shared_ptr<FeedItem>& item,
                                                    const std::vector<std::shared_ptr<FeedItem>>& feedItems) {
    (void)item;
    (void)feedItems;
}

void UISyncDispatcher::feedItemDidFail(const std::shared_ptr<FeedItem>& item,
                                       const std::optional<FeedItemFailure>& error) {
    (void)error;
    // Only the item reaches the delegate; the failure details are not passed on.
    if (AppDelegate* app = AppDelegate::shared())
        app->notifyError(item);
}

void UISyncDispatcher::feedItemHasImageData(const std::shared_ptr<FeedItem>& item) {
    const std::optional<QByteArray> data = item->feedImageData();
    // An item without image data, or with data that does not decode to an icon, changes nothing:
    // no sync and no notification.
    if (!data)
        return;
    const std::optional<QIcon> image = imageFromData(*data);
    if (!image)
        return;
    syncUserInterface();
    // The decoded icon travels in the notification's "image" entry, wrapped in a QVariant.
    platform::NotificationCenter::defaultCenter().post(
        didUpdateFeedItemImageNotification, item.get(),
        {{QStringLiteral("image"), QVariant::fromValue(*image)}});
}
