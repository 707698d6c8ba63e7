/*
 * Holds the library's tree of entries and announces every change to observers through tell(),
 * usually as a will/did pair around the edit itself. Subscriptions entering the library are
 * attached to the outside delegate and to a Reports object, which turns their parses and icons
 * into observer announcements. Subscriptions leaving the library are detached and their timers
 * stopped. Anonymous helpers walk the tree depth first, entering each group where it stands, to
 * collect subscriptions, find one by canonical address, and visit articles by state. Unread counts
 * come from an UnreadTally, which the constructor registers as the first observer.
 */
#include "model/feedsmanager.h"

#include <algorithm>

#include "model/feedurl.h"
#include "model/groupnesting.h"
#include "platform/console.h"
#include "model/unreadtally.h"
#include "platform/mainqueue.h"

namespace {

// Checks the kind before casting, so groups, separators and a null feed all give null.
FeedItemPtr asItem(const FeedPtr& feed) {
    return feed && feed->kind() == Feed::Kind::item ? std::dynamic_pointer_cast<FeedItem>(feed) : nullptr;
}

FeedGroupPtr asGroup(const FeedPtr& feed) {
    return feed && feed->kind() == Feed::Kind::group ? std::dynamic_pointer_cast<FeedGroup>(feed) : nullptr;
}

// Children are appended at their group's place, so [A, G[B, C], D] gives A, B, C, D; entries of
// other kinds add nothing.
void collectItems(const std::vector<FeedPtr>& feeds, std::vector<FeedItemPtr>& items) {
    for (const auto& feed : feeds) {
        if (auto item = asItem(feed))
            items.push_back(std::move(item));
        else if (const auto group = asGroup(feed))
            collectItems(group->feeds(), items);
    }
}

// Does not stop at the first match: each later match overwrites the result, so the last one in
// walk order wins. For [A(x), G[B(x)]] it returns B; with no match it returns null.
FeedItemPtr lastItemWithUrl(const std::vector<FeedPtr>& feeds, const QString& urlText) {
    FeedItemPtr result;
    for (const auto& feed : feeds) {
        if (const auto group = asGroup(feed)) {
            if (auto found = lastItemWithUrl(group->feeds(), urlText))
                result = std::move(found);
        } else if (auto item = asItem(feed)) {
            if (model::canonicalUrlText(item->vellumSession().url()) == urlText)
                result = std::move(item);
        }
    }
    return result;
}

// The filter `any` takes every article, even one without an entry; other filters skip articles
// whose entry is null. Separators match neither branch and add nothing.
template <typename Visit> void visitArticles(const FeedPtr& feed, ArticleStateFilter filter, Visit& visit) {
    if (const auto item = asItem(feed)) {
        // The same selection as articlesWithState, without a list per subscription.
        for (const auto& article : item->articles()) {
            if (filter == ArticleStateFilter::any ||
                (article->entry() && model::matches(filter, article->entry()->state())))
                visit(article);
        }
    } else if (const auto group = asGroup(feed)) {
        for (const auto& child : group->feeds())
            visitArticles(child, filter, visit);
    }
}

} // namespace

// What the library's subscriptions report, turned into announcements.
class FeedsManager::Reports : public FeedItemDelegate {
  public:
    explicit Reports(FeedsManager& manager) : m_manager(manager) {}
    void feedItemDidFinishParsing(const std::shared_ptr<FeedItem>& item,
                                  const std::vector<FeedItemArticlePtr>& newArticles) override {
        // Capturing by reference is fine because tell() calls every observer before it returns.
        m_manager.tell([&](FeedTreeObserver& o) { o.articlesWereReplaced(item, newArticles); });
    }
    // Discoveries and failures are not announced to observers; attach() also hands each
    // subscription the outside delegate.
    void feedItemDidDiscoverFeedItems(const std::shared_ptr<FeedItem>&,
                                      const std::vector<std::shared_ptr<FeedItem>>&) override {}
    void feedItemDidFail(const std::shared_ptr<FeedItem>&, const std::optional<FeedItemFailure>&) override {}
    void feedItemHasImageData(const std::shared_ptr<FeedItem>& item) override {
        // Converted to FeedPtr so observers get the same pointer type as for edits made through
        // noteFeedEdited().
        const FeedPtr feed = item;
        m_manager.tell([&](FeedTreeObserver& o) { o.feedWasEdited(feed); });
    }

  private:
    FeedsManager& m_manager;
};

// Members are built in declaration order, so m_reports exists before any attach(). The tally is
// pushed first so its counts are current before later observers read them.
FeedsManager::FeedsManager(std::weak_ptr<FeedItemDelegate> delegate)
    : m_delegate(std::move(delegate)), m_reports(std::make_shared<Reports>(*this)),
      m_unreadTally(std::make_unique<UnreadTally>(*this)) {
    m_observers.push_back(m_unreadTally.get());
}

FeedsManager::~FeedsManager() = default;

// Sets both receivers from this manager; detach() clears both with empty values.
void FeedsManager::attach(const FeedItemPtr& item) {
    item->setDelegate(m_delegate);
    item->setLibrary(m_reports);
}

void FeedsManager::detach(const FeedItemPtr& item) {
    item->setDelegate({});
    item->setLibrary({});
}

std::vector<FeedItemPtr> FeedsManager::feedItems(const std::vector<FeedPtr>& feeds) {
    std::vector<FeedItemPtr> items;
    collectItems(feeds, items);
    return items;
}

// Reaches subscriptions inside nested groups; groups and separators themselves get nothing.
void FeedsManager::assignDelegates(const std::vector<FeedPtr>& feeds) {
    platform::assertMainThread();
    for (const auto& item : feedItems(feeds))
        attach(item);
}

// Observers added during the loop are not told this time. An observer removed during the loop is
// still called if it was in the copy.
template <typename Call> void FeedsManager::tell(Call call) const {
    // A copy: an observer may remove itself while it is told.
    const auto observers = m_observers;
    for (FeedTreeObserver* observer : observers)
        call(*observer);
}

// There is no duplicate check: an observer added twice hears every announcement twice, and one
// removeObserver() drops both, since std::erase removes every match.
void FeedsManager::addObserver(FeedTreeObserver& observer) {
    platform::assertMainThread();
    m_observers.push_back(&observer);
}

void FeedsManager::removeObserver(FeedTreeObserver& observer) {
    platform::assertMainThread();
    std::erase(m_observers, &observer);
}

// Entries are taken as given: nothing is attached or flattened, and the old entries' subscriptions
// keep their delegates and timers.
void FeedsManager::setFeeds(std::vector<FeedPtr> feeds) {
    platform::assertMainThread();
    tell([](FeedTreeObserver& o) { o.feedsWillBeReset(); });
    m_feeds = std::move(feeds);
    tell([](FeedTreeObserver& o) { o.feedsWereReset(); });
}

void FeedsManager::appendFeeds(const std::vector<FeedPtr>& feeds) {
    platform::assertMainThread();
    // Returning before any announcement also keeps `last` from becoming first - 1.
    if (feeds.empty())
        return;
    // Deeper groups could never be saved, and with them nothing else of the library.
    if (const int dropped = model::flattenGroupsNestedDeeperThan(feeds, model::maximumGroupNesting))
        platform::printLine(
            QStringLiteral("Groups nested deeper than %1 levels cannot be saved: the feeds of %2 "
                           "deeper groups were put into their group at level %1.")
                .arg(model::maximumGroupNesting)
                .arg(dropped));
    // The new rows sit at the end of the list: with 3 entries and 2 appended, first is 3 and last
    // is 4, announced under a null (top-level) parent.
    const int first = static_cast<int>(m_feeds.size());
    const int last = first + static_cast<int>(feeds.size()) - 1;
    tell([&](FeedTreeObserver& o) { o.feedsWillBeInserted(nullptr, first, last); });
    m_feeds.insert(m_feeds.end(), feeds.begin(), feeds.end());
    tell([&](FeedTreeObserver& o) { o.feedsWereInserted(nullptr, first, last); });
}

// With replace, each previous entry goes through deleteFeed(), so observers hear one removal per
// entry and every old subscription is stopped before the new ones arrive.
bool FeedsManager::importFeeds(const std::vector<FeedPtr>& feeds, bool replace) {
    platform::assertMainThread();
    if (replace) {
        if (feeds.empty())
            return false;
        // A copy: the list shrinks as it goes.
        const std::vector<FeedPtr> previous = m_feeds;
        for (const auto& feed : previous)
            deleteFeed(feed, nullptr);
    }
    // Attaching before appending means observers told of the insertion already see attached
    // subscriptions.
    assignDelegates(feeds);
    appendFeeds(feeds);
    return true;
}

void FeedsManager::insertFeed(const FeedPtr& feed, qint64 index, const FeedGroupPtr& group) {
    platform::assertMainThread();
    if (!feed)
        return;
    // Only a top-level subscription is attached; the subscriptions inside a group are left as they
    // are, matching removeFeed().
    if (const auto item = asItem(feed))
        attach(item);
    const auto count = static_cast<qint64>(listOf(group).size());
    // Clamps the index: with 4 entries, 0 to 4 insert at that row, while -1 or 7 give row 4 and
    // append.
    const int row = static_cast<int>(index >= 0 && index <= count ? index : count);
    tell([&](FeedTreeObserver& o) { o.feedsWillBeInserted(group, row, row); });
    if (group)
        group->insertChild(feed, row);
    else
        m_feeds.insert(m_feeds.begin() + row, feed);
    tell([&](FeedTreeObserver& o) { o.feedsWereInserted(group, row, row); });
}

void FeedsManager::removeFeed(const FeedPtr& feed, const FeedGroupPtr& group) {
    platform::assertMainThread();
    // Detaching runs before the search, so a subscription missing from this list is still detached
    // and stopped, with nothing announced.
    if (const auto item = asItem(feed)) {
        detach(item);
        item->invalidateTimer();
    }
    const auto& list = listOf(group);
    const auto found = std::find(list.begin(), list.end(), feed);
    if (found == list.end())
        return;
    const int row = static_cast<int>(found - list.begin());
    tell([&](FeedTreeObserver& o) { o.feedsWillBeRemoved(group, row, row); });
    if (group)
        group->removeChild(feed);
    else
        m_feeds.erase(m_feeds.begin() + row);
    tell([&](FeedTreeObserver& o) { o.feedsWereRemoved(group, row, row); });
}

bool FeedsManager::moveFeed(const FeedPtr& feed, const FeedGroupPtr& fromGroup, const FeedGroupPtr& toGroup,
                            qint64 index) {
    platform::assertMainThread();
    const auto& source = listOf(fromGroup);
    const auto found = std::find(source.begin(), source.end(), feed);
    if (!feed || found == source.end())
        return false;
    // A group inside itself would be a cycle: never freed, and endless walks.
    for (FeedGroupPtr ancestor = toGroup; ancestor; ancestor = ancestor->parent()) {
        if (ancestor == feed)
            return false;
    }
    const int sourceRow = static_cast<int>(found - source.begin());
    const bool sameList = fromGroup == toGroup;
    // Within one list the entry itself is not counted: with 5 entries, an index of 4 or more gives
    // row 4, the last place.
    const auto count = static_cast<qint64>(listOf(toGroup).size()) - (sameList ? 1 : 0);
    const int row = static_cast<int>(index >= 0 && index <= count ? index : count);
    // Dropping an entry back where it stands succeeds with no announcement.
    if (sameList && row == sourceRow)
        return true;
    // Where the entry lands, counted in the destination list before the move.
    const int destinationRow = sameList && row > sourceRow ? row + 1 : row;
    tell([&](FeedTreeObserver& o) { o.feedWillMove(fromGroup, sourceRow, toGroup, destinationRow); });
    // `feed` may be the list's own element, and the list may hold the last reference.
    const FeedPtr moved = feed; // NOLINT(performance-unnecessary-copy-initialization)
    // Removal comes before insertion because `row` was counted in the list without the entry.
    if (fromGroup)
        fromGroup->removeChild(moved);
    else
        m_feeds.erase(m_feeds.begin() + sourceRow);
    if (toGroup)
        toGroup->insertChild(moved, row);
    else
        m_feeds.insert(m_feeds.begin() + row, moved);
    tell([&](FeedTreeObserver& o) { o.feedDidMove(fromGroup, sourceRow, toGroup, destinationRow); });
    return true;
}

void FeedsManager::deleteFeed(const FeedPtr& feed, const FeedGroupPtr& group) {
    // removeFeed() detaches only a subscription given directly; stopSubscriptions() also reaches
    // those inside a deleted group. It runs even when removeFeed() found nothing in the list.
    removeFeed(feed, group);
    stopSubscriptions({feed});
}

void FeedsManager::stopSubscriptions(const std::vector<FeedPtr>& feeds) {
    platform::assertMainThread();
    for (const auto& item : feedItems(feeds)) {
        detach(item);
        item->invalidateTimer();
    }
}

FeedItemPtr FeedsManager::feedItemWithURL(const QUrl& url, const FeedGroupPtr& group) const {
    platform::assertMainThread();
    // The query is canonicalised once, and each subscription's session address is canonicalised
    // for the comparison.
    return lastItemWithUrl(group ? group->feeds() : m_feeds, model::canonicalUrlText(url));
}

std::vector<FeedItemArticlePtr> FeedsManager::articles(ArticleStateFilter filter, const FeedPtr& feed) const {
    platform::assertMainThread();
    std::vector<FeedItemArticlePtr> result;
    auto append = [&result](const FeedItemArticlePtr& article) { result.push_back(article); };
    // With a feed, only that entry is walked (all of a group's subtree); without one, every
    // top-level entry is walked in order.
    if (feed) {
        visitArticles(feed, filter, append);
        return result;
    }
    for (const auto& entry : m_feeds)
        visitArticles(entry, filter, append);
    return result;
}

void FeedsManager::forEachArticle(ArticleStateFilter filter,
                                  const std::function<void(const FeedItemArticlePtr&)>& visit) const {
    platform::assertMainThread();
    // Walks the same way as articles() without a feed, but keeps no list.
    for (const auto& entry : m_feeds)
        visitArticles(entry, filter, visit);
}

qint64 FeedsManager::unreadCount(const FeedPtr& feed) const {
    platform::assertMainThread();
    // For a given entry the tally's own count is used; with none, the tally's total for the
    // library.
    if (feed)
        return m_unreadTally->count(feed);
    return m_unreadTally->total();
}

void FeedsManager::recountUnread() {
    m_unreadTally->recount();
}

void FeedsManager::setArticlesState(ArticleStateFilter state, const FeedPtr& feed) {
    platform::assertMainThread();
    if (state == ArticleStateFilter::any)
        return;
    // Collects subscriptions from the given entry's subtree, or from the whole library when there
    // is none.
    const auto items = feed ? feedItems({feed}) : feedItems(m_feeds);
    std::vector<FeedItemPtr> changed;
    for (const auto& item : items) {
        bool didChange = false;
        for (const auto& article : item->articles())
            didChange = item->markArticle(*article, state) || didChange;
        if (didChange)
            changed.push_back(item);
    }
    announceStates(changed);
}

void FeedsManager::markArticles(const std::vector<FeedItemArticlePtr>& articles, ArticleStateFilter state) {
    platform::assertMainThread();
    std::vector<FeedItemPtr> changed;
    for (const auto& article : articles) {
        // Articles that are null or whose subscription has expired are skipped.
        const FeedItemPtr item = article ? article->feedItem() : nullptr;
        // Each changed subscription is listed once, in the order its first change happened.
        if (item && item->markArticle(*article, state) &&
            std::find(changed.begin(), changed.end(), item) == changed.end())
            changed.push_back(item);
    }
    announceStates(changed);
}

void FeedsManager::announceStates(const std::vector<FeedItemPtr>& changed) {
    // Nothing is announced when no article changed.
    if (!changed.empty())
        tell([&](FeedTreeObserver& o) { o.articleStatesDidChange(changed); });
}

void FeedsManager::noteFeedEdited(const FeedPtr& feed) {
    platform::assertMainThread();
    if (feed)
        tell([&](FeedTreeObserver& o) { o.feedWasEdited(feed); });
}

void FeedsManager::noteCollectionsReloaded() const {
    platform::assertMainThread();
    tell([](FeedTreeObserver& o) { o.collectionsWereReloaded(); });
}

void FeedsManager::scheduleUpdates(const std::vector<FeedPtr>& feeds) {
    platform::assertMainThread();
    for (const auto& item : feedItems(feeds)) {
        // setAllowUpdates() alone starts or stops no timer; the switch takes effect for the
        // subscriptions passed here.
        if (m_allowUpdates)
            item->startUpdating(true);
        else
            item->invalidateTimer();
    }
}

void FeedsManager::clearFeedImages(const std::vector<FeedPtr>& feeds) {
    platform::assertMainThread();
    // Clears the icon data on every subscription in the trees, nested ones included.
    for (const auto& item : feedItems(feeds))
        item->setFeedImageData(std::nullopt);
}
