#pragma once

#include <QString>
#include <memory>

#include "model/feedgroup.h"
#include "model/feeditem.h"
#include "model/feeditemarticle.h"
#include "model/feeditemdelegate.h"
#include "model/feedtreeobserver.h"

// Where the library meets the interface. As an observer of the program's library it
// runs the sync path after every change the library announces (a move only asks for
// a menu update), so no caller has to remember it; as the delegate of every
// subscription it hands new articles and failures to the notifier and posts the
// notifications of finished parses and icons. Main thread only.
class UISyncDispatcher : public FeedItemDelegate, public FeedTreeObserver {
  public:
    // What the dispatcher asks of the application shell.
    class Shell {
      public:
        virtual ~Shell() = default;
        // Reloads the collections the menu or the feeds browser shows.
        virtual void updateCollections() = 0;
        virtual void requestMenuUpdate() = 0;
        // The same after a change of only `items` (their articles, read states or
        // icons), for a shell that can follow it in proportion to the change.
        virtual void updateCollections(const std::vector<FeedItemPtr>& items) {
            (void)items;
            updateCollections();
        }
        virtual void requestMenuUpdate(const std::vector<FeedItemPtr>& items) {
            (void)items;
            requestMenuUpdate();
        }
        // Hand-offs to the notifier of new articles and failures.
        virtual void notifyNewArticles(const FeedItemPtr& item,
                                       const std::vector<FeedItemArticlePtr>& articles) = 0;
        virtual void notifyError(const FeedItemPtr& item) = 0;
    };

    // The process-wide instance, made on first use and never released.
    [[nodiscard]] static const std::shared_ptr<UISyncDispatcher>& shared();

    // The shell that the shared instance reports to; none (the start, and after the
    // shell has gone): reports reach nobody. The shell clears it before it goes.
    void setShell(Shell* shell) { m_shell = shell; }
    [[nodiscard]] Shell* shell() const { return m_shell; }

    // Reloads the shown collections on the next turn of the main queue (syncs until
    // then join that reload), and asks for a menu update. For changes the library
    // does not announce (preferences, saved articles).
    static void syncUserInterface();

    void feedsWereInserted(const FeedGroupPtr& group, int first, int last) override;
    void feedsWereRemoved(const FeedGroupPtr& group, int first, int last) override;
    void feedDidMove(const FeedGroupPtr& sourceGroup, int sourceRow, const FeedGroupPtr& destinationGroup,
                     int destinationRow) override;
    void feedsWereReset() override;
    void articleStatesDidChange(const std::vector<FeedItemPtr>& items) override;
    void articlesWereReplaced(const FeedItemPtr& item,
                              const std::vector<FeedItemArticlePtr>& newArticles) override;
    void feedWasEdited(const FeedPtr& feed) override;

    void feedItemDidFinishParsing(const std::shared_ptr<FeedItem>& item,
                                  const std::vector<FeedItemArticlePtr>& newArticles) override;
    void feedItemDidDiscoverFeedItems(const std::shared_ptr<FeedItem>& item,
                                      const std::vector<std::shared_ptr<FeedItem>>& feedItems) override;
    void feedItemDidFail(const std::shared_ptr<FeedItem>& item,
                         const std::optional<FeedItemFailure>& error) override;
    void feedItemHasImageData(const std::shared_ptr<FeedItem>& item) override;

  private:
    // The sync path for a change of only `items`.
    void syncSubscriptions(const std::vector<FeedItemPtr>& items);

    Shell* m_shell = nullptr;
};
