#pragma once

#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

#include "model/articlestatefilter.h"
#include "model/feed.h"
#include "model/feedgroup.h"
#include "model/feeditem.h"
#include "model/feeditemarticle.h"
#include "model/feedtreeobserver.h"

class UnreadTally;

// The user's library in memory: the top-level entries and the switch that lets the
// refresh timers run. Walks visit a list front to back and enter each group where
// it stands. Nothing here saves or touches the interface: every change is announced
// to the FeedTreeObservers (the tree's edits, read marks made here, parses and icons
// of its subscriptions), and the interface and the saving follow them. Main thread only.
class FeedsManager {
  public:
    // `delegate` is what every subscription of the library reports to (held weakly;
    // none in tests and tools that need no reports).
    explicit FeedsManager(std::weak_ptr<FeedItemDelegate> delegate = {});
    virtual ~FeedsManager();
    FeedsManager(const FeedsManager&) = delete;
    FeedsManager& operator=(const FeedsManager&) = delete;

    // Top-level entries have no parent. The tree is read here and changed only by
    // the operations below (a group's own list operations are for trees that are not
    // in the library yet), so the observers hear of every change.
    [[nodiscard]] const std::vector<FeedPtr>& feeds() const { return m_feeds; }
    // Replaces the whole top level as it is given (a reset for the observers).
    void setFeeds(std::vector<FeedPtr> feeds);
    // Appends entries to the top level as they are, delegates and parents untouched:
    // a loaded library, an import. Groups nested deeper than the library file can hold
    // are flattened first (model/groupnesting.h), with a printed line.
    void appendFeeds(const std::vector<FeedPtr>& feeds);
    [[nodiscard]] bool allowUpdates() const { return m_allowUpdates; }
    void setAllowUpdates(bool allow) { m_allowUpdates = allow; }

    [[nodiscard]] const std::weak_ptr<FeedItemDelegate>& feedItemDelegate() const { return m_delegate; }

    // Every subscription in the trees reports to the library's delegate.
    virtual void assignDelegates(const std::vector<FeedPtr>& feeds);
    // Puts an entry into the library (a move by drag and drop, or a new entry); a
    // subscription gets the library's delegate but no timer. At the top level an index
    // outside 0...count appends, as it does in a group.
    virtual void insertFeed(const FeedPtr& feed, qint64 index, const FeedGroupPtr& group);
    // Takes an entry out of its container (none: the top level). A subscription
    // loses its delegate and timer; a group keeps its children as they are, so a
    // group moved by drag and drop keeps updating. Use deleteFeed() to drop one.
    virtual void removeFeed(const FeedPtr& feed, const FeedGroupPtr& group);
    // Moves an entry from `fromGroup` (none: the top level) to position `index` of
    // `toGroup`, counted in that list without the entry; an index outside it appends.
    // A subscription keeps its delegate and its timer. False, and nothing moves, when
    // the entry is not in `fromGroup` or a group would go into itself or a group of
    // its own.
    bool moveFeed(const FeedPtr& feed, const FeedGroupPtr& fromGroup, const FeedGroupPtr& toGroup,
                  qint64 index);
    // Removes an entry for good: removeFeed(), then stopSubscriptions() on it, so no
    // subscription inside a deleted group fetches or reports again.
    void deleteFeed(const FeedPtr& feed, const FeedGroupPtr& group);
    // Puts the entries of an import into the library, every subscription in them
    // reporting to the library's delegate, none started: after the library, or in its
    // place when `replace` (what it held is deleted, so it stops). Replacing with
    // nothing changes nothing and gives false: an unreadable file keeps the library.
    bool importFeeds(const std::vector<FeedPtr>& feeds, bool replace);
    // Stops the timer and clears the delegate of every subscription in the trees;
    // for entries that leave the library (deletion, a library replaced on import).
    void stopSubscriptions(const std::vector<FeedPtr>& feeds);

    // The last subscription in walk order whose feed address is `url` (compared in
    // canonical text), searching `group` or, when none, the whole library.
    [[nodiscard]] virtual FeedItemPtr feedItemWithURL(const QUrl& url,
                                                      const FeedGroupPtr& group = nullptr) const;
    // The matching articles of `feed`, or of the whole library when none; the
    // articles themselves, in walk and feed order.
    [[nodiscard]] virtual std::vector<FeedItemArticlePtr> articles(ArticleStateFilter filter,
                                                                   const FeedPtr& feed = nullptr) const;
    // The articles `articles` gives for the whole library, handed to `visit` one by
    // one: for readers that keep a few of them, a list of all would be built for nothing.
    virtual void forEachArticle(ArticleStateFilter filter,
                                const std::function<void(const FeedItemArticlePtr&)>& visit) const;
    // How many `articles(unread, feed)` would give, kept per subscription as the
    // library announces its changes: no article is read to answer.
    [[nodiscard]] qint64 unreadCount(const FeedPtr& feed = nullptr) const;
    // Counts every subscription again, for marks made past the library; a reader
    // that walks the whole library anyway calls it first.
    void recountUnread();
    // Marks every current article of `feed` (or of the library) read or unread and
    // remembers the change; `any` changes nothing.
    virtual void setArticlesState(ArticleStateFilter state, const FeedPtr& feed = nullptr);
    // Marks each article through its own subscription (one without a subscription is
    // skipped) and announces the subscriptions whose articles changed.
    void markArticles(const std::vector<FeedItemArticlePtr>& articles, ArticleStateFilter state);
    // Announces that an entry's own fields were edited (a sheet's OK).
    void noteFeedEdited(const FeedPtr& feed);
    // Announces that the collections were read again; a reload changes no library.
    void noteCollectionsReloaded() const;
    // Stops every subscription's timer in the trees; while updates are allowed,
    // starts a new one and fetches at once.
    virtual void scheduleUpdates(const std::vector<FeedPtr>& feeds);
    // Forgets the icon of every subscription in the trees (their files stay).
    virtual void clearFeedImages(const std::vector<FeedPtr>& feeds);

    // Observers are not owned; one removes itself before it goes. They are told in
    // the order they were added.
    void addObserver(FeedTreeObserver& observer);
    void removeObserver(FeedTreeObserver& observer);

    // Every subscription of the trees, in walk order.
    [[nodiscard]] static std::vector<FeedItemPtr> feedItems(const std::vector<FeedPtr>& feeds);

  private:
    class Reports;

    template <typename Call> void tell(Call call) const;
    void announceStates(const std::vector<FeedItemPtr>& changed);
    // A subscription entering or leaving the library: its delegate and the reports.
    void attach(const FeedItemPtr& item);
    static void detach(const FeedItemPtr& item);
    [[nodiscard]] const std::vector<FeedPtr>& listOf(const FeedGroupPtr& group) const {
        return group ? group->feeds() : m_feeds;
    }

    std::weak_ptr<FeedItemDelegate> m_delegate;
    std::shared_ptr<Reports> m_reports;
    std::vector<FeedTreeObserver*> m_observers;
    std::vector<FeedPtr> m_feeds;
    // The first observer, so every other one reads counts that include the change.
    std::unique_ptr<UnreadTally> m_unreadTally;
    bool m_allowUpdates = true;
};
