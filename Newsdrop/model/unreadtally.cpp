#include "model/unreadtally.h"

#include "model/feedsmanager.h"
#include "platform/mainqueue.h"

namespace {

qint64 countUnread(const FeedItem& item) {
    qint64 count = 0;
    for (const auto& article : item.articles()) {
        if (article->entry() && model::matches(ArticleStateFilter::unread, article->entry()->state()))
            ++count;
    }
    return count;
}

template <typename Visit> void forEachItem(const FeedPtr& feed, Visit&& visit) {
    if (!feed)
        return;
    if (feed->kind() == Feed::Kind::item) {
        visit(static_cast<const FeedItem&>(*feed));
    } else if (feed->kind() == Feed::Kind::group) {
        for (const auto& child : static_cast<const FeedGroup&>(*feed).feeds())
            forEachItem(child, visit);
    }
}

} // namespace

UnreadTally::UnreadTally(const FeedsManager& library) : m_library(library) {
    recount();
}

qint64 UnreadTally::count(const FeedPtr& feed) const {
    platform::assertMainThread();
    qint64 count = 0;
    forEachItem(feed, [&](const FeedItem& item) {
        const auto known = m_counts.find(&item);
        count += known != m_counts.end() ? known->second : countUnread(item);
    });
    return count;
}

void UnreadTally::recount() {
    platform::assertMainThread();
    m_counts.clear();
    m_total = 0;
    for (const auto& feed : m_library.feeds())
        add(feed);
}

const std::vector<FeedPtr>& UnreadTally::listOf(const FeedGroupPtr& group) const {
    return group ? group->feeds() : m_library.feeds();
}

void UnreadTally::add(const FeedPtr& feed) {
    forEachItem(feed, [this](const FeedItem& item) {
        const qint64 count = countUnread(item);
        const auto [known, isNew] = m_counts.try_emplace(&item, count);
        if (isNew)
            m_total += count;
    });
}

void UnreadTally::remove(const FeedPtr& feed) {
    forEachItem(feed, [this](const FeedItem& item) {
        const auto known = m_counts.find(&item);
        if (known == m_counts.end())
            return;
        m_total -= known->second;
        m_counts.erase(known);
    });
}

void UnreadTally::update(const FeedItem* item) {
    const auto known = item ? m_counts.find(item) : m_counts.end();
    if (known == m_counts.end())
        return; // not in the library
    const qint64 count = countUnread(*item);
    m_total += count - known->second;
    known->second = count;
}

void UnreadTally::feedsWereInserted(const FeedGroupPtr& group, int first, int last) {
    const auto& list = listOf(group);
    for (int row = first; row <= last && row < int(list.size()); ++row)
        add(list[size_t(row)]);
}

void UnreadTally::feedsWillBeRemoved(const FeedGroupPtr& group, int first, int last) {
    const auto& list = listOf(group);
    for (int row = first; row <= last && row < int(list.size()); ++row)
        remove(list[size_t(row)]);
}

void UnreadTally::feedsWereReset() {
    recount();
}

void UnreadTally::articleStatesDidChange(const std::vector<FeedItemPtr>& items) {
    for (const auto& item : items)
        update(item.get());
}

void UnreadTally::articlesWereReplaced(const FeedItemPtr& item, const std::vector<FeedItemArticlePtr>&) {
    update(item.get());
}

void UnreadTally::feedWasEdited(const FeedPtr& feed) {
    if (feed && feed->kind() == Feed::Kind::item)
        update(static_cast<const FeedItem*>(feed.get()));
}
