/*
 * Tests how FeedsManager keeps a library tree of subscriptions (FeedItem), groups (FeedGroup) and
 * separators, and how it drives their updates and reports changes. A fixture builds items whose
 * sessions come from FakeSessions, so a test can feed them parsed entries and count their fetches
 * without any network. Most tests build a tree, hand it to the manager with setFeeds, and then
 * check lookups, article walks, state marking, timers and delegates, or the events a
 * RecordingTreeObserver writes down. Delegates and timers come only from assignDelegates and
 * scheduleUpdates, so the tests call those before checking what a removal, move or import leaves
 * running.
 */
#include <functional>
#include <gtest/gtest.h>

#include "fakefeedsession.h"
#include "model/feedseparator.h"
#include "model/feedsmanager.h"
#include "recordingdelegate.h"
#include "support/eventloop.h"

namespace {

// Shared setup: one set of fake sessions, one recording delegate, and a manager that gives that
// delegate to the subscriptions it takes in.
class FeedsManagerTest : public ::testing::Test {
  protected:
    // Every item gets its session from sessions.factory(), which sessionOf relies on. Items that
    // keep the default address share it, so URL lookups need explicit addresses.
    FeedItemPtr makeItem(const QString& name, const QString& url = "https://example.org/feed") {
        return FeedItem::create(name, QUrl(url), 30, QString(), QString(), sessions.factory());
    }
    // The static_cast holds only for items made with sessions.factory(). An item from any other
    // factory would make this cast invalid.
    static FakeFeedSession& sessionOf(const FeedItemPtr& item) {
        return static_cast<FakeFeedSession&>(item->vellumSession());
    }
    // Gives the item one parse with the given (title, state) articles.
    static void parse(const FeedItemPtr& item,
                      const std::vector<std::pair<QString, VellumEntry::State>>& articles) {
        std::vector<VellumEntryPtr> entries;
        for (const auto& [title, state] : articles) {
            auto entry = std::make_shared<VellumEntry>();
            entry->setTitle(title);
            entry->setState(state);
            entries.push_back(entry);
        }
        sessionOf(item).feed()->setEntries(entries);
        // The finished-parsing handler reads the entries just placed in the fake feed, so these
        // two steps must stay in this order.
        item->handleFinishedParsing();
    }
    // Flattens articles to their entry titles, so a whole walk can be compared with one EXPECT_EQ.
    static std::vector<QString> titles(const std::vector<FeedItemArticlePtr>& articles) {
        std::vector<QString> result;
        for (const auto& article : articles)
            result.push_back(article->entry()->title());
        return result;
    }

    FakeSessions sessions;
    // Declared before manager, so it is already built when manager's initializer reads it.
    std::shared_ptr<RecordingDelegate> dispatcher = std::make_shared<RecordingDelegate>();
    // The manager keeps this delegate and hands it to subscriptions. The tests compare each item's
    // delegate() with dispatcher to see whether it was given or taken away.
    FeedsManager manager{dispatcher};
};

constexpr auto unreadState = VellumEntry::State::unread;
constexpr auto readState = VellumEntry::State::read;

} // namespace

// A lookup walks the tree depth-first and keeps the last item whose address matches. A group with
// no match later in the walk leaves an earlier result in place.
TEST_F(FeedsManagerTest, FeedItemWithURLReturnsTheLastMatchInWalkOrder) {
    auto first = makeItem("first", "https://example.org/a");
    auto other = makeItem("other", "https://example.org/other");
    auto nested = makeItem("nested", "https://example.org/a");
    auto group = std::make_shared<FeedGroup>("g");
    auto emptyGroup = std::make_shared<FeedGroup>("empty");
    group->insertChild(other, -1);
    group->insertChild(nested, -1);
    auto spaced = makeItem("spaced", "https://example.org/a b");

    // Each row gives the top-level list, the address to look up, the group to limit the search to
    // (null for the whole library), and the expected item or null.
    struct Row {
        const char* what;
        std::vector<FeedPtr> library;
        QString url;
        FeedGroupPtr searched;
        FeedItemPtr expected;
    } rows[] = {
        {"top-level match, then a group without one",
         {first, emptyGroup},
         "https://example.org/a",
         nullptr,
         first},
        {"the same address twice: the later one", {first, group}, "https://example.org/a", nullptr, nested},
        {"a later group without a match keeps the result",
         {group, first, emptyGroup},
         "https://example.org/a",
         nullptr,
         first},
        {"only inside the given group", {first, group}, "https://example.org/other", group, other},
        {"no match", {first, group}, "https://example.org/missing", nullptr, nullptr},
        // Addresses compare in one canonical text: an encoded space equals a raw one.
        {"canonical text", {spaced}, "https://example.org/a%20b", nullptr, spaced},
    };
    // setFeeds replaces the whole library on each row, so the rows do not affect one another even
    // though they share items.
    for (auto& row : rows) {
        SCOPED_TRACE(row.what);
        manager.setFeeds(row.library);
        EXPECT_EQ(manager.feedItemWithURL(QUrl(row.url), row.searched), row.expected);
    }
}

// Articles come out depth-first: a group's subscriptions in order, then the next top-level entry.
// Separators add nothing, at the top or inside a group.
TEST_F(FeedsManagerTest, ArticlesWalkTheTreeInOrder) {
    auto one = makeItem("one");
    auto two = makeItem("two");
    auto top = makeItem("top");
    parse(one, {{"1a", unreadState}, {"1b", readState}});
    parse(two, {{"2a", unreadState}});
    parse(top, {{"ta", readState}});
    auto group = std::make_shared<FeedGroup>("g");
    group->insertChild(one, -1);
    group->insertChild(std::make_shared<FeedSeparator>(), -1);
    group->insertChild(two, -1);
    auto separator = std::make_shared<FeedSeparator>();
    // Walk order is one, two (inside g), then top, so the unread filter gives 1a then 2a, and the
    // read filter limited to g gives only 1b.
    manager.setFeeds({group, separator, top});

    EXPECT_EQ(titles(manager.articles(ArticleStateFilter::any)),
              (std::vector<QString>{"1a", "1b", "2a", "ta"}));
    EXPECT_EQ(titles(manager.articles(ArticleStateFilter::unread)), (std::vector<QString>{"1a", "2a"}));
    EXPECT_EQ(titles(manager.articles(ArticleStateFilter::read, group)), (std::vector<QString>{"1b"}));
    // A separator passed as the root yields an empty list and no error.
    EXPECT_TRUE(manager.articles(ArticleStateFilter::any, separator).empty());
    // Compares pointers: articles() returns the item's own article objects, so changes made
    // through the result reach the item.
    EXPECT_EQ(manager.articles(ArticleStateFilter::any, one)[0], one->articles()[0])
        << "the articles themselves";
}

// An article's remembered state is written only when its state actually changes. Removing b's
// entry first is what lets the test see whether marking it read writes it.
TEST_F(FeedsManagerTest, SetArticlesStateMarksAndRemembersOnlyRealChanges) {
    auto item = makeItem("one");
    parse(item, {{"a", unreadState}, {"b", readState}});
    manager.setFeeds({item});
    // Forget b's remembered state to see that marking a read article read never writes it.
    auto cache = item->articleStateCache();
    cache.remove("b&");
    item->setArticleStateCache(cache);

    // The any filter leaves every state alone: a stays unread and its cache entry still reads 0.
    manager.setArticlesState(ArticleStateFilter::any);
    EXPECT_EQ(item->articles()[0]->entry()->state(), unreadState);
    EXPECT_EQ(item->articleStateCache().value("a&"), 0);

    // Marking all read turns a from unread to read and writes 1 for it. b was already read, so its
    // entry stays absent.
    manager.setArticlesState(ArticleStateFilter::read);
    for (const auto& article : item->articles())
        EXPECT_EQ(article->entry()->state(), readState);
    EXPECT_EQ(item->articleStateCache().value("a&"), 1);
    EXPECT_FALSE(item->articleStateCache().contains("b&"));

    // Both articles were read, so marking them unread changes both, and both entries now read 0.
    // No read article is left anywhere in the library.
    manager.setArticlesState(ArticleStateFilter::unread, item);
    EXPECT_EQ(item->articleStateCache().value("a&"), 0);
    EXPECT_EQ(item->articleStateCache().value("b&"), 0);
    EXPECT_TRUE(manager.articles(ArticleStateFilter::read).empty());
}

// With updates allowed, scheduling gives each subscription a timer and one immediate fetch,
// including one inside a group. Separators are skipped.
TEST_F(FeedsManagerTest, ScheduleUpdatesFollowsAllowUpdates) {
    auto top = makeItem("top");
    auto inner = makeItem("inner");
    auto group = std::make_shared<FeedGroup>("g");
    group->insertChild(inner, 0);
    manager.setFeeds({top, std::make_shared<FeedSeparator>(), group});

    // feeds() is the top-level list. The manager reaches inner through the group on its own.
    manager.scheduleUpdates(manager.feeds());
    for (const auto& item : {top, inner}) {
        EXPECT_NE(item->vellumSessionTimer(), nullptr);
        EXPECT_EQ(sessionOf(item).fetchCount(), 1u) << "allowed: a fetch at once";
    }

    // Pausing makes the next schedule remove every timer without fetching, so each fetch count
    // stays at the 1 from before.
    manager.setAllowUpdates(false);
    manager.scheduleUpdates(manager.feeds());
    for (const auto& item : {top, inner}) {
        EXPECT_EQ(item->vellumSessionTimer(), nullptr);
        EXPECT_EQ(sessionOf(item).fetchCount(), 1u) << "paused: timers stop, nothing is fetched";
    }
}

// Insertion gives the item the manager's delegate and sets its parent, but starts no timer.
// Updates wait for the next scheduleUpdates.
TEST_F(FeedsManagerTest, InsertFeedGivesTheLibrarysDelegateButNoTimer) {
    auto a = makeItem("a");
    auto b = makeItem("b");
    auto c = makeItem("c");
    manager.insertFeed(a, 0, nullptr);
    manager.insertFeed(b, 0, nullptr);
    // Index 0 puts b before a. An index past the end (99 of 2) appends, so c ends up last.
    manager.insertFeed(c, 99, nullptr);
    EXPECT_EQ(manager.feeds(), (std::vector<FeedPtr>{b, a, c}));
    EXPECT_EQ(a->delegate(), dispatcher);
    // A null group means the top level, where an entry's parent is null.
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(a->vellumSessionTimer(), nullptr);

    auto group = std::make_shared<FeedGroup>("g");
    auto d = makeItem("d");
    manager.insertFeed(d, -1, group);
    EXPECT_EQ(d->parent(), group);
    EXPECT_EQ(d->delegate(), dispatcher);
}

// Removing a subscription takes away its delegate and timer. A group that is removed and inserted
// again keeps its nested subscriptions running, as a drag within the tree needs.
TEST_F(FeedsManagerTest, RemoveFeedStopsASubscriptionButAMovedGroupKeepsUpdating) {
    auto item = makeItem("item");
    auto inner = makeItem("inner");
    auto group = std::make_shared<FeedGroup>("g");
    group->insertChild(inner, 0);
    manager.setFeeds({item, group});
    manager.assignDelegates(manager.feeds());
    manager.scheduleUpdates(manager.feeds());

    // The null group means the item is looked for in the top-level list.
    manager.removeFeed(item, nullptr);
    EXPECT_EQ(item->delegate(), nullptr);
    EXPECT_EQ(item->vellumSessionTimer(), nullptr);
    EXPECT_EQ(manager.feeds(), (std::vector<FeedPtr>{group}));

    // A drag and drop move: out and back in, the group's subscriptions untouched.
    manager.removeFeed(group, nullptr);
    manager.insertFeed(group, 0, nullptr);
    // Neither the removal nor the new insertion touched inner: the timer from the earlier
    // scheduleUpdates is still there.
    EXPECT_NE(inner->vellumSessionTimer(), nullptr);
    EXPECT_EQ(inner->delegate(), dispatcher);

    // Removing an entry that is not in the list changes nothing: group stays the only top-level
    // entry.
    manager.removeFeed(makeItem("stranger"), nullptr);
    EXPECT_EQ(manager.feeds().size(), 1u);
}

// Deleting a group, unlike removing it, stops every subscription below it, at any depth, even if
// the group object is still held elsewhere.
TEST_F(FeedsManagerTest, DeletedGroupsSubscriptionsNeverFetchOrReportAgain) {
    RefreshTimer::setMillisecondsPerSecondForTesting(0.5); // one minute: 30 ms
    // Both items use a short refresh interval, so at the test scale the witness fetches several
    // times within the wait.
    auto inner = FeedItem::create("inner", QUrl("https://example.org/i"), 1, {}, {}, sessions.factory());
    auto nested = std::make_shared<FeedGroup>("nested");
    auto group = std::make_shared<FeedGroup>("g");
    group->insertChild(nested, 0);
    nested->insertChild(inner, 0);
    auto witness = FeedItem::create("witness", QUrl("https://example.org/w"), 1, {}, {}, sessions.factory());
    manager.setFeeds({group, witness});
    manager.assignDelegates(manager.feeds());
    manager.scheduleUpdates(manager.feeds());

    // The group stays alive elsewhere (an open window, a menu): its items must stop anyway.
    manager.deleteFeed(group, nullptr);
    EXPECT_EQ(inner->vellumSessionTimer(), nullptr);
    EXPECT_EQ(inner->delegate(), nullptr);
    // Taken after deletion, so any fetch the scheduled start already made is not counted against
    // inner.
    const size_t fetchesAtDeletion = sessionOf(inner).fetchCount();

    // While the witness keeps fetching on its timer, the deleted item does not.
    ASSERT_TRUE(testsupport::waitUntil([&] { return sessionOf(witness).fetchCount() >= 3; }));
    // The witness fetched again and again on its timer in that time. inner's unchanged count shows
    // it has no timer firing.
    EXPECT_EQ(sessionOf(inner).fetchCount(), fetchesAtDeletion);

    // A fetch that was under way when the group went reports to nobody.
    inner->handleFinishedParsing();
    inner->handleFailure(VellumSessionError::noData());
    // The delegate list may hold the witness's reports, so each one is checked for not being inner
    // rather than requiring the list to be empty.
    for (const auto& report : dispatcher->finished)
        EXPECT_NE(report.item, inner);
    EXPECT_TRUE(dispatcher->failed.empty());
    // The scale is set through a static, so it is put back for the tests that follow.
    RefreshTimer::setMillisecondsPerSecondForTesting(1000);
}

// importFeeds appends, or replaces the library. Replacing with an empty list changes nothing and
// returns false. Everything that gets replaced stops: its delegate and timer are removed, nested
// items included.
TEST_F(FeedsManagerTest, AnImportReplacesOnlyWithSomethingAndStopsWhatItReplaced) {
    const struct Row {
        const char* name;
        bool replace;
        bool importsNothing;
        bool changes;
    } rows[] = {
        {"append", false, false, true},
        {"replace", true, false, true},
        {"append nothing", false, true, true},
        {"replace with nothing", true, true, false},
    };
    // Rows: append or replace, with or without entries to import, and whether importFeeds should
    // report a change. Only replacing with nothing reports none.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh library for each row, so one row's replacement cannot leak into the next. The
        // fixture's dispatcher is shared, which the delegate checks rely on.
        FeedsManager library{dispatcher};
        auto kept = makeItem("kept");
        auto keptInGroup = makeItem("kept in group");
        auto group = std::make_shared<FeedGroup>("g");
        group->insertChild(keptInGroup, 0);
        library.setFeeds({kept, group});
        library.assignDelegates(library.feeds());
        library.scheduleUpdates(library.feeds());

        // As the OPML reader delivers them: still in its container group.
        auto container = std::make_shared<FeedGroup>(QString());
        auto imported = makeItem("imported");
        auto importedGroup = std::make_shared<FeedGroup>("h");
        auto importedInGroup = makeItem("imported in group");
        importedGroup->insertChild(importedInGroup, 0);
        if (!row.importsNothing) {
            container->insertChild(imported, 0);
            container->insertChild(importedGroup, 1);
        }

        // container->feeds() is empty when importsNothing is set, which is how "nothing" reaches
        // importFeeds.
        EXPECT_EQ(library.importFeeds(container->feeds(), row.replace), row.changes);
        std::vector<FeedPtr> expected;
        // The old entries stay when appending, and when a replace was refused because there was
        // nothing to import.
        if (!row.replace || !row.changes)
            expected = {kept, group};
        if (!row.importsNothing) {
            expected.push_back(imported);
            expected.push_back(importedGroup);
            // Nested subscriptions report too, and none starts before the next start of updates.
            for (const auto& item : {imported, importedInGroup}) {
                EXPECT_EQ(item->delegate(), dispatcher);
                EXPECT_EQ(item->vellumSessionTimer(), nullptr);
            }
        }
        EXPECT_EQ(library.feeds(), expected);
        // The kept items keep their delegate and timer unless a replace actually happened.
        // keptInGroup shows that this reaches into groups as well.
        const bool replaced = row.replace && row.changes;
        for (const auto& item : {kept, keptInGroup}) {
            EXPECT_EQ(item->delegate() != nullptr, !replaced);
            EXPECT_EQ(item->vellumSessionTimer() != nullptr, !replaced);
        }
    }
}

// Clearing works through the whole tree: the icon of the item inside the group goes too.
TEST_F(FeedsManagerTest, ClearFeedImagesForgetsEveryIcon) {
    auto top = makeItem("top");
    auto inner = makeItem("inner");
    auto group = std::make_shared<FeedGroup>("g");
    group->insertChild(inner, 0);
    top->setFeedImageData(QByteArray("a"));
    inner->setFeedImageData(QByteArray("b"));
    manager.setFeeds({top, group});
    manager.clearFeedImages(manager.feeds());
    EXPECT_EQ(top->feedImageData(), std::nullopt);
    EXPECT_EQ(inner->feedImageData(), std::nullopt);
}

namespace {

// Writes each announcement with the size of the list(s) it names at that moment, so
// the pairs show what the observer sees before and after the change.
class RecordingTreeObserver : public FeedTreeObserver {
  public:
    // Holds a reference to the manager to read its top-level size during each callback. The
    // manager must outlive the observer.
    explicit RecordingTreeObserver(const FeedsManager& manager) : m_manager(manager) {}
    QStringList events;

    void feedsWillBeInserted(const FeedGroupPtr& group, int first, int last) override {
        rows("willInsert", group, first, last);
    }
    void feedsWereInserted(const FeedGroupPtr& group, int first, int last) override {
        rows("inserted", group, first, last);
    }
    void feedsWillBeRemoved(const FeedGroupPtr& group, int first, int last) override {
        rows("willRemove", group, first, last);
    }
    void feedsWereRemoved(const FeedGroupPtr& group, int first, int last) override {
        rows("removed", group, first, last);
    }
    void feedWillMove(const FeedGroupPtr& from, int sourceRow, const FeedGroupPtr& to,
                      int destinationRow) override {
        // QAbstractItemModel::beginMoveRows refuses these as no move at all.
        if (from == to) {
            EXPECT_TRUE(destinationRow != sourceRow && destinationRow != sourceRow + 1);
        }
        move("willMove", from, sourceRow, to, destinationRow);
    }
    void feedDidMove(const FeedGroupPtr& from, int sourceRow, const FeedGroupPtr& to,
                     int destinationRow) override {
        move("moved", from, sourceRow, to, destinationRow);
    }
    // A reset has no group or rows to name, so the top-level size alone shows the list before and
    // after, for example 3 and then 1.
    void feedsWillBeReset() override { events << QString("willReset (%1)").arg(m_manager.feeds().size()); }
    void feedsWereReset() override { events << QString("reset (%1)").arg(m_manager.feeds().size()); }
    void articleStatesDidChange(const std::vector<FeedItemPtr>& items) override {
        QStringList names;
        for (const auto& item : items)
            names << item->name();
        events << "states " + names.join(',');
    }
    void articlesWereReplaced(const FeedItemPtr& item,
                              const std::vector<FeedItemArticlePtr>& newArticles) override {
        events << QString("replaced %1 (%2 new)").arg(item->name()).arg(newArticles.size());
    }
    void feedWasEdited(const FeedPtr& feed) override { events << "edited " + feed->name(); }
    void collectionsWereReloaded() override { events << "collections"; }

  private:
    // Sizes are read when the callback runs. A "will" event therefore shows the count before the
    // change and its matching event the count after, such as top(3) and then top(4).
    QString list(const FeedGroupPtr& group) const {
        const size_t size = group ? group->feeds().size() : m_manager.feeds().size();
        return QString("%1(%2)").arg(group ? group->name() : "top").arg(size);
    }
    void rows(const char* what, const FeedGroupPtr& group, int first, int last) {
        events << QString("%1 %2 %3-%4").arg(what, list(group)).arg(first).arg(last);
    }
    void move(const char* what, const FeedGroupPtr& from, int sourceRow, const FeedGroupPtr& to, int row) {
        events << QString("%1 %2 %3 -> %4 %5").arg(what, list(from)).arg(sourceRow).arg(list(to)).arg(row);
    }
    const FeedsManager& m_manager;
};

// Writes the tree as text: groups in brackets with their children, everything else by name. A
// separator's name prints as nothing, which leaves a trailing space after c in the append row.
QString describeTree(const std::vector<FeedPtr>& feeds) {
    QStringList parts;
    for (const auto& feed : feeds) {
        if (const auto group = std::dynamic_pointer_cast<FeedGroup>(feed))
            parts << QString("[%1: %2]").arg(group->name(), describeTree(group->feeds()));
        else
            parts << feed->name();
    }
    return parts.join(' ');
}

} // namespace

// Each row changes one fresh tree and compares three things: the return value, the observer's
// events in order, and the tree afterwards. A change that does nothing announces nothing.
TEST_F(FeedsManagerTest, ObserversHearEveryChangeOfTheTreeBeforeAndAfter) {
    // The library of every row: a [g: x [inner: y]] b, plus c outside it.
    struct Tree {
        FeedItemPtr a, b, c, x, y;
        FeedGroupPtr g, inner;
    };
    // change returns the call's result. Calls that return nothing are joined with true by the
    // comma operator. result defaults to true.
    struct Row {
        const char* what;
        std::function<bool(FeedsManager&, const Tree&)> change;
        QStringList events;
        const char* after;
        bool result = true;
    };
    // Moves announce their destination as a row in the list before the entry leaves it. Moving a
    // to index 2 of top [a g b] means after b, so the announcement says 3 and the result is g b a.
    const Row rows[] = {
        {"insert at the top",
         [](FeedsManager& m, const Tree& t) { return m.insertFeed(t.c, 1, nullptr), true; },
         {"willInsert top(3) 1-1", "inserted top(4) 1-1"},
         "a c [g: x [inner: y]] b"},
        {"an index past the end appends",
         [](FeedsManager& m, const Tree& t) { return m.insertFeed(t.c, 99, nullptr), true; },
         {"willInsert top(3) 3-3", "inserted top(4) 3-3"},
         "a [g: x [inner: y]] b c"},
        {"insert into a group",
         [](FeedsManager& m, const Tree& t) { return m.insertFeed(t.c, -1, t.g), true; },
         {"willInsert g(2) 2-2", "inserted g(3) 2-2"},
         "a [g: x [inner: y] c] b"},
        {"remove from a nested group",
         [](FeedsManager& m, const Tree& t) { return m.removeFeed(t.y, t.inner), true; },
         {"willRemove inner(1) 0-0", "removed inner(0) 0-0"},
         "a [g: x [inner: ]] b"},
        {"removing what is not there says nothing",
         [](FeedsManager& m, const Tree& t) { return m.removeFeed(t.x, nullptr), true; },
         {},
         "a [g: x [inner: y]] b"},
        {"append loaded entries",
         [](FeedsManager& m, const Tree& t) {
             // Two entries are appended in one announcement, rows 3-4, and the top size goes from
             // 3 to 5.
             return m.appendFeeds({t.c, std::make_shared<FeedSeparator>()}), true;
         },
         {"willInsert top(3) 3-4", "inserted top(5) 3-4"},
         "a [g: x [inner: y]] b c "},
        {"appending nothing says nothing",
         [](FeedsManager& m, const Tree&) { return m.appendFeeds({}), true; },
         {},
         "a [g: x [inner: y]] b"},
        {"replace all",
         [](FeedsManager& m, const Tree& t) { return m.setFeeds({t.c}), true; },
         {"willReset (3)", "reset (1)"},
         "c"},
        {"move down within a list",
         [](FeedsManager& m, const Tree& t) { return m.moveFeed(t.a, nullptr, nullptr, 2); },
         {"willMove top(3) 0 -> top(3) 3", "moved top(3) 0 -> top(3) 3"},
         "[g: x [inner: y]] b a"},
        {"move up within a list",
         [](FeedsManager& m, const Tree& t) { return m.moveFeed(t.b, nullptr, nullptr, 0); },
         {"willMove top(3) 2 -> top(3) 0", "moved top(3) 2 -> top(3) 0"},
         "b a [g: x [inner: y]]"},
        {"a move to where it stands says nothing",
         [](FeedsManager& m, const Tree& t) { return m.moveFeed(t.b, nullptr, nullptr, 2); },
         {},
         "a [g: x [inner: y]] b"},
        {"move into a nested group, past its end",
         [](FeedsManager& m, const Tree& t) { return m.moveFeed(t.a, nullptr, t.inner, 5); },
         {"willMove top(3) 0 -> inner(1) 1", "moved top(2) 0 -> inner(2) 1"},
         "[g: x [inner: y a]] b"},
        {"move out of a group to the top",
         [](FeedsManager& m, const Tree& t) { return m.moveFeed(t.inner, t.g, nullptr, 3); },
         {"willMove g(2) 1 -> top(3) 3", "moved g(1) 1 -> top(4) 3"},
         "a [g: x] b [inner: y]"},
        {"a group never goes into its own group",
         [](FeedsManager& m, const Tree& t) { return m.moveFeed(t.g, nullptr, t.inner, 0); },
         {},
         "a [g: x [inner: y]] b",
         false},
        {"nor into itself",
         [](FeedsManager& m, const Tree& t) { return m.moveFeed(t.g, nullptr, t.g, 0); },
         {},
         "a [g: x [inner: y]] b",
         false},
        {"a move from a list the entry is not in",
         [](FeedsManager& m, const Tree& t) { return m.moveFeed(t.x, nullptr, t.inner, 0); },
         {},
         "a [g: x [inner: y]] b",
         false},
    };
    // Each row rebuilds the tree a [g: x [inner: y]] b from new items, so no row sees another's
    // changes.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Tree t{makeItem("a"),
               makeItem("b"),
               makeItem("c"),
               makeItem("x"),
               makeItem("y"),
               std::make_shared<FeedGroup>("g"),
               std::make_shared<FeedGroup>("inner")};
        t.inner->insertChild(t.y, 0);
        t.g->insertChild(t.x, 0);
        t.g->insertChild(t.inner, 1);
        // Built without a delegate: this test checks only the tree and its announcements.
        FeedsManager library;
        library.setFeeds({t.a, t.g, t.b});
        // Added after setFeeds, so building the tree records no reset and events hold only the
        // row's change.
        RecordingTreeObserver observer(library);
        library.addObserver(observer);
        EXPECT_EQ(row.change(library, t), row.result);
        EXPECT_EQ(observer.events, row.events);
        EXPECT_EQ(describeTree(library.feeds()), row.after);
        library.removeObserver(observer);
    }
}

// A move between top level and a group resets the parent each time. The timer and delegate stay as
// they were, and nothing new is fetched.
TEST_F(FeedsManagerTest, AMoveKeepsTheParentRightAndTheSubscriptionRunning) {
    auto item = makeItem("item");
    auto group = std::make_shared<FeedGroup>("g");
    manager.setFeeds({item, group});
    manager.assignDelegates(manager.feeds());
    manager.scheduleUpdates(manager.feeds());
    // Kept so the test can check that the same timer object survives both moves, not that a new
    // one was made.
    const RefreshTimer* timer = item->vellumSessionTimer();
    ASSERT_NE(timer, nullptr);

    ASSERT_TRUE(manager.moveFeed(item, nullptr, group, 0));
    EXPECT_EQ(item->parent(), group);
    ASSERT_TRUE(manager.moveFeed(item, group, nullptr, 0));
    EXPECT_EQ(item->parent(), nullptr) << "top-level entries have no parent";
    EXPECT_EQ(item->vellumSessionTimer(), timer);
    EXPECT_EQ(item->delegate(), dispatcher);
    // The one fetch came from scheduleUpdates. The moves added none.
    EXPECT_EQ(sessionOf(item).fetchCount(), 1u) << "a move fetches nothing";
}

// Removing an observer stops its callbacks at once, while the others still get theirs.
TEST_F(FeedsManagerTest, AnObserverThatLeavesHearsNoMore) {
    RecordingTreeObserver first(manager);
    RecordingTreeObserver second(manager);
    manager.addObserver(first);
    manager.addObserver(second);
    manager.appendFeeds({makeItem("a")});
    manager.removeObserver(first);
    manager.appendFeeds({makeItem("b")});
    // Each append is one pair of insert events: first heard only the first append (2 events),
    // second heard both (4).
    EXPECT_EQ(first.events.size(), 2);
    EXPECT_EQ(second.events.size(), 4);
}

// Besides tree changes, observers hear which subscriptions had article states change, each
// subscription named once. They also hear parses, icons, edits and collection reloads, but only
// for subscriptions in the library.
TEST_F(FeedsManagerTest, ObserversHearWhatChangedInsideTheLibraryAndWhichSubscriptions) {
    // a [g: x y], each with one unread and one read article; `outside` never joins.
    const auto a = makeItem("a");
    const auto x = makeItem("x");
    const auto y = makeItem("y");
    const auto outside = makeItem("outside");
    for (const auto& item : {a, x, y, outside})
        parse(item, {{"new", unreadState}, {"old", readState}});
    const auto g = std::make_shared<FeedGroup>("g");
    // The items are brought in through importFeeds and insertFeed, which give them the delegate.
    // The parse and icon rows rely on that to reach the observer.
    manager.importFeeds({a, g}, false);
    manager.insertFeed(x, -1, g);
    manager.insertFeed(y, -1, g);
    RecordingTreeObserver observer(manager);
    manager.addObserver(observer);

    struct Row {
        const char* what;
        std::function<void()> change;
        QStringList events;
    };
    const Row rows[] = {
        {"mark a group read: its subscriptions",
         [&] { manager.setArticlesState(ArticleStateFilter::read, g); },
         {"states x,y"}},
        {"nothing left to change says nothing",
         [&] { manager.setArticlesState(ArticleStateFilter::read, g); },
         {}},
        {"any changes nothing", [&] { manager.setArticlesState(ArticleStateFilter::any); }, {}},
        {"the whole library: only what changed",
         [&] { manager.setArticlesState(ArticleStateFilter::unread); },
         {"states a,x,y"}},
        {"marks of single articles: each subscription once, none without one",
         [&] {
             // x appears twice but is reported once. The last article has no entry and no
             // subscription, so it is left out and adds no name.
             manager.markArticles({x->articles()[0], y->articles()[0], x->articles()[1],
                                   std::make_shared<FeedItemArticle>(nullptr, std::weak_ptr<FeedItem>())},
                                  ArticleStateFilter::read);
         },
         {"states x,y"}},
        {"a subscription's parse",
         [&] {
             // "new" was there before, so only "newer" counts as new: 1 new article.
             parse(x, {{"new", unreadState}, {"newer", unreadState}});
         },
         {"replaced x (1 new)"}},
        {"its icon", [&] { x->handleFetchedIcon(QByteArray("icon")); }, {"edited x"}},
        {"a sheet's edit", [&] { manager.noteFeedEdited(g); }, {"edited g"}},
        {"a subscription outside the library",
         [&] {
             // outside was never added to the library, so its parse reaches no observer.
             parse(outside, {{"other", unreadState}});
         },
         {}},
        {"the collections", [&] { manager.noteCollectionsReloaded(); }, {"collections"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        observer.events.clear();
        row.change();
        EXPECT_EQ(observer.events, row.events);
    }

    // Once out of the library, its parses are its own.
    manager.deleteFeed(y, g);
    observer.events.clear();
    // After deleteFeed, y no longer reports, so its parse and icon produce no events.
    parse(y, {{"late", unreadState}});
    y->handleFetchedIcon(QByteArray("late icon"));
    EXPECT_TRUE(observer.events.isEmpty()) << observer.events.join("; ").toStdString();
    manager.removeObserver(observer);
}
