#pragma once

#include <QString>
#include <memory>

#include "model/feeditemdelegate.h"

// Where finished refreshes meet the interface: the delegate of every subscription
// in the library. It has no state; the sync path it offers is what every edit of
// the library or of the read state runs afterwards. Main thread only.
class UISyncDispatcher : public FeedItemDelegate {
  public:
    static inline const QString didReceiveNewArticlesNotification =
        QStringLiteral("UISyncDispatcherDidReceiveNewArticlesNotification");
    static inline const QString didUpdateFeedItemImageNotification =
        QStringLiteral("UISyncDispatcherDidUpdateFeedItemImage");

    // The process-wide instance, made on first use and never released.
    [[nodiscard]] static const std::shared_ptr<UISyncDispatcher>& shared();

    // Reloads the shown collections on the next turn of the main queue (syncs until
    // then join that reload), and asks for a menu update.
    static void syncUserInterface();

    void feedItemDidFinishParsing(const std::shared_ptr<FeedItem>& item,
                                  const std::vector<FeedItemArticlePtr>& newArticles) override;
    void feedItemDidDiscoverFeedItems(const std::shared_ptr<FeedItem>& item,
                                      const std::vector<std::shared_ptr<FeedItem>>& feedItems) override;
    void feedItemDidFail(const std::shared_ptr<FeedItem>& item,
                         const std::optional<FeedItemFailure>& error) override;
    void feedItemHasImageData(const std::shared_ptr<FeedItem>& item) override;
};
