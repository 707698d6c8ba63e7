#pragma once

#include <QString>
#include <memory>

#include "model/feeditem.h"
#include "model/feeditemarticle.h"
#include "model/feeditemdelegate.h"

// Where finished refreshes meet the interface: the delegate of every subscription
// in the library. The sync path it offers is what every edit of the library or of
// the read state runs afterwards. Main thread only.
class UISyncDispatcher : public FeedItemDelegate {
  public:
    // What the dispatcher asks of the application shell.
    class Shell {
      public:
        virtual ~Shell() = default;
        // Reloads the collections the menu or the feeds browser shows.
        virtual void updateCollections() = 0;
        virtual void requestMenuUpdate() = 0;
        // Hand-offs to the notifier of new articles and failures.
        virtual void notifyNewArticles(const FeedItemPtr& item,
                                       const std::vector<FeedItemArticlePtr>& articles) = 0;
        virtual void notifyError(const FeedItemPtr& item) = 0;
    };

    static inline const QString didReceiveNewArticlesNotification =
        QStringLiteral("UISyncDispatcherDidReceiveNewArticlesNotification");
    static inline const QString didUpdateFeedItemImageNotification =
        QStringLiteral("UISyncDispatcherDidUpdateFeedItemImage");

    // The process-wide instance, made on first use and never released.
    [[nodiscard]] static const std::shared_ptr<UISyncDispatcher>& shared();

    // The shell that the shared instance reports to; none (the start, and after the
    // shell has gone): reports reach nobody. The shell clears it before it goes.
    void setShell(Shell* shell) { m_shell = shell; }
    [[nodiscard]] Shell* shell() const { return m_shell; }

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

  private:
    Shell* m_shell = nullptr;
};
