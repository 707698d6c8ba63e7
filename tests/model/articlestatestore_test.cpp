/*
 * Tests for ArticleStateStore, which rebuilds a subscription's article list from each parse and
 * keeps a cache from every article's state key to a stored state number. The helpers build entries
 * with at most one link, turn title/URL pairs into one parse in feed order, and read titles back
 * out so a check covers both the members and their order. The tests follow one flow: rebuild looks
 * every entry up in the cache, returns those whose key was unknown, and gives known ones their
 * remembered state. markArticle writes a change into the cache, and articlesWithState filters the
 * current objects. Cache revisions and Qt's implicit sharing show whether a step wrote the cache
 * at all.
 */
#include <gtest/gtest.h>
#include <vector>

#include "model/articlestatestore.h"

namespace {

// The entry gets a link only when `url` is set, so a call without it yields an entry whose key has
// nothing after the "&".
VellumEntryPtr makeEntry(const QString& title, std::optional<QString> url = std::nullopt) {
    auto entry = std::make_shared<VellumEntry>();
    entry->setTitle(title);
    if (url) {
        auto link = std::make_shared<VellumLink>();
        link->setUrl(QUrl(*url));
        entry->insertLink(link);
    }
    return entry;
}

// Each pair becomes one linked entry in the given order, so the vector reads like one parse in
// feed order.
std::vector<VellumEntryPtr> parseOf(const std::vector<std::pair<QString, QString>>& titlesAndUrls) {
    std::vector<VellumEntryPtr> entries;
    for (const auto& [title, url] : titlesAndUrls)
        entries.push_back(makeEntry(title, url));
    return entries;
}

// Titles come out in the articles' order, so comparing the vectors checks the order as well as the
// members.
std::vector<QString> titles(const std::vector<FeedItemArticlePtr>& articles) {
    std::vector<QString> result;
    for (const auto& article : articles)
        result.push_back(article->entry()->title());
    return result;
}

} // namespace

TEST(ArticleKey, IsTitleAmpersandUrlWithoutEscaping) {
    // The ampersands inside the title and the query stay as they are, since the key is only the
    // title, "&" and the link's text joined together.
    EXPECT_EQ(makeEntry("A & B", "https://e.org/a?x=1&y=2")->stateKey(), "A & B&https://e.org/a?x=1&y=2");
    // With no link the part after the separator is empty, and with an empty title as well only "&"
    // is left.
    EXPECT_EQ(makeEntry("No link")->stateKey(), "No link&");
    EXPECT_EQ(makeEntry("", std::nullopt)->stateKey(), "&");
    // The same text form as the entry's own key, so keys made anywhere agree.
    auto entry = makeEntry("t", QString::fromUtf8("https://e.org/caf\u00e9 page"));
    // The check compares against key() and not a literal, so it holds whatever text form key()
    // gives the accented letter and the space.
    EXPECT_EQ(entry->stateKey(), "t&" + entry->key());
}

TEST(ArticleStateStore, RebuildTellsWhichArticlesAreNew) {
    ArticleStateStore store;
    const std::vector<std::pair<QString, QString>> first = {{"one", "https://e.org/1"},
                                                            {"two", "https://e.org/2"}};

    // First parse: everything is new and the cache learns every key, unread.
    auto fresh = store.rebuild(parseOf(first), {});
    EXPECT_EQ(titles(fresh), (std::vector<QString>{"one", "two"}));
    // The -7 default would only come back if the key were missing, and 0 is the stored unread
    // value.
    EXPECT_EQ(store.articleStateCache().value("one&https://e.org/1", -7), 0);
    // One key per article of the parse, so two.
    EXPECT_EQ(store.articleStateCache().size(), 2);

    // The same parse again: nothing new, the articles are replaced by new objects.
    const auto before = store.articles();
    EXPECT_TRUE(store.rebuild(parseOf(first), {}).empty());
    ASSERT_EQ(store.articles().size(), 2u);
    // The pointers differ even though both parses hold the same titles and links.
    EXPECT_NE(store.articles()[0], before[0]);

    // A changed title or link makes a new key; a dropped article keeps its entry.
    auto changed =
        store.rebuild(parseOf({{"one (updated)", "https://e.org/1"}, {"two", "https://e.org/2b"}}), {});
    EXPECT_EQ(titles(changed), (std::vector<QString>{"one (updated)", "two"}));
    // Both articles are new because each key changed, and the two keys of the first parse stay: 2
    // old + 2 new = 4.
    EXPECT_EQ(store.articleStateCache().size(), 4);

    // An article coming back gets its remembered state and is not new.
    store.markArticle(*store.articles()[1], ArticleStateFilter::read);
    // "one" with its first link has the key learned by the first parse, and "two"/2b is also
    // known, so rebuild returns nothing.
    EXPECT_TRUE(
        store.rebuild(parseOf({{"one", "https://e.org/1"}, {"two", "https://e.org/2b"}}), {}).empty());
    // The new entry takes its state from the cache, which markArticle set to read.
    EXPECT_EQ(store.articles()[1]->entry()->state(), VellumEntry::State::read);
}

// Two entries of one parse with the same key are both new: the cache learns a
// parse's keys only after every entry was looked up. The later one's state stays.
// A parse that brings nothing the cache does not know leaves it as it was: no save
// writes it again, and a cache shared with a save under way is not copied.
TEST(ArticleStateStore, AParseOfKnownArticlesLeavesTheCacheUnchanged) {
    ArticleStateStore store;
    const std::vector<std::pair<QString, QString>> known = {{"one", "https://e.org/1"},
                                                            {"two", "https://e.org/2"}};
    store.rebuild(parseOf(known), {});
    // Holding a copy of the cache keeps it shared, so any write by the store would detach it and
    // break isSharedWith below.
    const ArticleStateStore::StateCache shared = store.articleStateCache();
    // The revision goes up each time the cache is written, so an unchanged revision means no write
    // happened.
    const quint64 revision = store.cacheRevision();

    store.rebuild(parseOf(known), {});
    // Every entry's state already equals its cached value, so copying states back into the cache
    // changes nothing either.
    store.rebuildArticleStateCache();
    EXPECT_EQ(store.cacheRevision(), revision);
    EXPECT_TRUE(shared.isSharedWith(store.articleStateCache()));

    // A value only an edited file holds reads as unread, and the cache learns that.
    store.setArticleStateCache({{"one&https://e.org/1", 2}, {"two&https://e.org/2", 0}});
    // Taken after setArticleStateCache, so only the rebuild's own write can raise it.
    const quint64 edited = store.cacheRevision();
    store.rebuild(parseOf(known), {});
    // No article is new, yet the rebuild writes 0 back over the 2, and that raises the revision.
    EXPECT_GT(store.cacheRevision(), edited);
    EXPECT_EQ(store.articleStateCache().value("one&https://e.org/1"), 0);

    const quint64 beforeNew = store.cacheRevision();
    // "three" has a key the cache lacks, so learning it is a write.
    store.rebuild(parseOf({{"three", "https://e.org/3"}}), {});
    EXPECT_GT(store.cacheRevision(), beforeNew);
    // Setting the state on the entry directly does not touch the cache, which still holds 0 for
    // "three".
    store.articles()[0]->entry()->setState(VellumEntry::State::read);
    const quint64 beforeCache = store.cacheRevision();
    store.rebuildArticleStateCache();
    // rebuildArticleStateCache copies the read state in, and that raises the revision.
    EXPECT_GT(store.cacheRevision(), beforeCache);
}

TEST(ArticleStateStore, EntriesSharingAKeyInOneParseAreAllNew) {
    ArticleStateStore store;
    auto entries = parseOf({{"same", "https://e.org/1"}, {"same", "https://e.org/1"}});
    // Only the second entry is read, so the cached value shows which of the two was written last.
    entries[1]->setState(VellumEntry::State::read);
    EXPECT_EQ(store.rebuild(entries, {}).size(), 2u);
    EXPECT_EQ(store.articleStateCache().value("same&https://e.org/1", -7), 1);
    // Both entries map to one key, so only one cache entry results.
    EXPECT_EQ(store.articleStateCache().size(), 1);
}

TEST(ArticleStateStore, CachedValuesOtherThanReadGiveUnread) {
    struct Row {
        qint64 cached;
        VellumEntry::State expected;
    } rows[] = {
        {0, VellumEntry::State::unread},         {1, VellumEntry::State::read},
        {2, VellumEntry::State::unread},         {-1, VellumEntry::State::unread},
        {1LL << 40, VellumEntry::State::unread},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.cached);
        // A new store for each row, so no row sees another row's cache.
        ArticleStateStore store;
        store.setArticleStateCache({{"t&https://e.org/t", row.cached}});
        auto entry = makeEntry("t", "https://e.org/t");
        // A state carried over by the parser's merge does not win over the cache.
        entry->setState(row.expected == VellumEntry::State::read ? VellumEntry::State::unread
                                                                 : VellumEntry::State::read);
        // The key is already cached, so the entry is not new; only its state is set from the
        // cache.
        EXPECT_TRUE(store.rebuild({entry}, {}).empty());
        EXPECT_EQ(entry->state(), row.expected);
        // The stored number is the state's numeric value: 0 for unread, 1 for read.
        EXPECT_EQ(store.articleStateCache().value("t&https://e.org/t"), static_cast<qint64>(row.expected))
            << "the rebuild writes the normalised state back";
    }
}

TEST(ArticleStateStore, NewArticleKeepsTheStateTheParserGaveIt) {
    ArticleStateStore store;
    auto merged = makeEntry("carried", "https://e.org/c");
    merged->setState(VellumEntry::State::read);
    // Its key is unknown, so the entry is new and keeps the read state set before rebuild.
    EXPECT_EQ(store.rebuild({merged}, {}).size(), 1u);
    EXPECT_EQ(merged->state(), VellumEntry::State::read);
    // The cache learns that state, so the read value 1 is stored.
    EXPECT_EQ(store.articleStateCache().value("carried&https://e.org/c"), 1);
}

TEST(ArticleStateStore, EntriesWithoutLinkAndSameTitleShareOneState) {
    ArticleStateStore store;
    // Both entries have the key "same&", so the cache learns one key.
    store.rebuild({makeEntry("same"), makeEntry("same")}, {});
    // Marking the first article writes read under the shared key, which also covers the second.
    store.markArticle(*store.articles()[0], ArticleStateFilter::read);
    // Both keys are known, and each of the new entries reads the read state from the one key.
    EXPECT_TRUE(store.rebuild({makeEntry("same"), makeEntry("same")}, {}).empty());
    for (const auto& article : store.articles())
        EXPECT_EQ(article->entry()->state(), VellumEntry::State::read);
}

TEST(ArticleStateStore, MarkArticleTouchesTheCacheOnlyOnARealChange) {
    struct Row {
        const char* what;
        VellumEntry::State initial;
        ArticleStateFilter mark;
        VellumEntry::State expected;
        std::optional<qint64> cached; // none: the key stays missing
    } rows[] = {
        {"unread marked read", VellumEntry::State::unread, ArticleStateFilter::read, VellumEntry::State::read,
         1},
        {"read marked unread", VellumEntry::State::read, ArticleStateFilter::unread,
         VellumEntry::State::unread, 0},
        // No change: the cache is not written, so a missing key stays missing.
        {"read marked read", VellumEntry::State::read, ArticleStateFilter::read, VellumEntry::State::read,
         std::nullopt},
        {"unread marked unread", VellumEntry::State::unread, ArticleStateFilter::unread,
         VellumEntry::State::unread, std::nullopt},
        {"any", VellumEntry::State::unread, ArticleStateFilter::any, VellumEntry::State::unread,
         std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ArticleStateStore store;
        auto entry = makeEntry("t", "https://e.org/t");
        entry->setState(row.initial);
        // The article is built directly, without a rebuild, so the cache starts empty and any key
        // found afterwards was written by markArticle alone.
        FeedItemArticle article(entry, {});
        store.markArticle(article, row.mark);
        EXPECT_EQ(entry->state(), row.expected);
        const auto cached = store.articleStateCache().constFind("t&https://e.org/t");
        // The key exists exactly when the row expects a cached value; for "any", neither the state
        // nor the cache changes.
        ASSERT_EQ(cached != store.articleStateCache().constEnd(), row.cached.has_value());
        if (row.cached) {
            EXPECT_EQ(*cached, *row.cached);
        }
    }
}

TEST(ArticleStateStore, ArticlesWithStateFiltersInFeedOrder) {
    ArticleStateStore store;
    store.rebuild(parseOf({{"a", "https://e.org/a"}, {"b", "https://e.org/b"}, {"c", "https://e.org/c"}}),
                  {});
    // Marks "b", the middle article, as read.
    store.markArticle(*store.articles()[1], ArticleStateFilter::read);
    EXPECT_EQ(titles(store.articlesWithState(ArticleStateFilter::unread)), (std::vector<QString>{"a", "c"}));
    EXPECT_EQ(titles(store.articlesWithState(ArticleStateFilter::read)), (std::vector<QString>{"b"}));
    EXPECT_EQ(titles(store.articlesWithState(ArticleStateFilter::any)),
              (std::vector<QString>{"a", "b", "c"}));
    // Compares pointers: the filter returns the store's own article objects.
    EXPECT_EQ(store.articlesWithState(ArticleStateFilter::any)[0], store.articles()[0])
        << "the objects, no copies";

    // After every article is marked read, the unread filter must come back empty.
    for (const auto& article : store.articles())
        store.markArticle(*article, ArticleStateFilter::read);
    EXPECT_TRUE(store.articlesWithState(ArticleStateFilter::unread).empty());
}

TEST(ArticleStateFilter, RawValuesRoundTrip) {
    for (auto filter : {ArticleStateFilter::unread, ArticleStateFilter::read, ArticleStateFilter::any})
        EXPECT_EQ(model::articleStateFilterFromRaw(model::rawValue(filter)), filter);
    EXPECT_EQ(model::rawValue(ArticleStateFilter::unread), "unread");
    // A capitalised form is not accepted and gives nullopt.
    EXPECT_EQ(model::articleStateFilterFromRaw("Any"), std::nullopt);
}
