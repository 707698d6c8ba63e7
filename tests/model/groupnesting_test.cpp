/*
 * Checks how group trees nested past a depth limit are flattened. The `group` helper builds trees
 * and `nesting` measures them. The first test calls `model::flattenGroupsNestedDeeperThan`
 * directly: it moves the entries of groups past the limit into their ancestor at the limit, in
 * order, and returns how many groups it removed. The other two tests go through an OPML import of
 * 200 nested outlines and a library archived deeper than the reader's limit. Both must end at
 * `model::maximumGroupNesting` levels and still save and reload.
 */
#include <gtest/gtest.h>

#include "librarytesthelpers.h"
#include "model/feedseparator.h"
#include "model/feedsmanager.h"
#include "model/feedsopmlreader.h"
#include "model/groupnesting.h"
#include "model/librarystorage.h"
#include "platform/archive/keyedarchiver.h"
#include "support/eventloop.h"
#include "support/stdoutcapture.h"

using testsupport::StdoutCapture;

namespace {

// Appends each child at the current end of the group, so children keep the order of the vector.
FeedGroupPtr group(const QString& name, const std::vector<FeedPtr>& children) {
    auto made = std::make_shared<FeedGroup>(name);
    for (const FeedPtr& child : children)
        made->insertChild(child, static_cast<qint64>(made->feeds().size()));
    return made;
}

// The deepest level of groups in the trees, and the names of the subscriptions at any depth.
int nesting(const std::vector<FeedPtr>& feeds, QStringList* items = nullptr) {
    int deepest = 0;
    for (const FeedPtr& feed : feeds) {
        // Separators and other non-item kinds are neither counted nor collected.
        if (const auto inner = std::dynamic_pointer_cast<FeedGroup>(feed)) {
            // A group counts one plus its deepest child group, and a list of only items counts 0.
            // For example, [A: x, [B: y]] gives 2.
            deepest = std::max(deepest, 1 + nesting(inner->feeds(), items));
            // Also checks that each child's parent points back at its group, so flattening must
            // re-parent the entries it moves.
            for (const FeedPtr& child : inner->feeds())
                EXPECT_EQ(child->parent(), inner);
        } else if (items && feed->kind() == Feed::Kind::item) {
            items->append(feed->name());
        }
    }
    return deepest;
}

class GroupNestingTest : public ::testing::Test {
  protected:
    // The interval of 30 passed here is the `|30|` that `describeFeeds` prints after each name.
    FeedItemPtr item(const QString& name) {
        return FeedItem::create(name, QUrl("https://example.org/" + name), 30, {}, {}, sessions.factory());
    }
    // `levels` groups, each inside the previous one, with a subscription at the top
    // level of each.
    FeedGroupPtr chain(int levels) {
        FeedGroupPtr inner;
        // Builds from the innermost group outward, so level 1 ends up outermost. For example,
        // chain(2) gives [level 1: at 1, [level 2: at 2]], which is 2 levels deep.
        for (int level = levels; level >= 1; --level) {
            std::vector<FeedPtr> children{item(QStringLiteral("at %1").arg(level))};
            if (inner)
                children.push_back(inner);
            inner = group(QStringLiteral("level %1").arg(level), children);
        }
        return inner;
    }

    TemporaryLibrary library;
    FakeSessions sessions;
};

} // namespace

TEST_F(GroupNestingTest, LiftsTheEntriesOfDeeperGroupsIntoTheirGroupAtTheLimit) {
    const auto top = group(
        "A", {item("1"),
              group("B", {item("2"),
                          group("C", {item("3"), std::make_shared<FeedSeparator>(), group("D", {item("4")})}),
                          item("5")}),
              item("6")});
    const std::vector<FeedPtr> feeds{top, item("7")};
    // A is level 1 and B level 2, so C (level 3) and D (level 4) are removed. Their entries 3, the
    // separator and 4 land in B in place, ahead of 5, and the count is 2.
    EXPECT_EQ(model::flattenGroupsNestedDeeperThan(feeds, 2), 2);
    EXPECT_EQ(describeFeeds(feeds), "[A: 1|30|, [B: 2|30|, 3|30|, ---, 4|30|, 5|30|], 6|30|], 7|30|");
    EXPECT_EQ(nesting(feeds), 2);

    // A tree within the limit stays as it is.
    EXPECT_EQ(model::flattenGroupsNestedDeeperThan(feeds, 2), 0);
    // Running again with limit 2 finds nothing left and returns 0. With limit 1, only B is too
    // deep, so its entries join A and the count is 1.
    EXPECT_EQ(model::flattenGroupsNestedDeeperThan(feeds, 1), 1);
    EXPECT_EQ(describeFeeds(feeds), "[A: 1|30|, 2|30|, 3|30|, ---, 4|30|, 5|30|, 6|30|], 7|30|");
}

TEST_F(GroupNestingTest, AnImportNestedTooDeeplyIsFlattenedSoTheLibraryStillSaves) {
    // What an OPML file can nest: every outline inside the previous one.
    QByteArray opml =
        "<opml version=\"1.0\"><body><outline text=\"Top\" xmlUrl=\"https://example.org/top\"/>";
    // The Bottom subscription ends inside all 200 groups, so `levels - maximumGroupNesting` groups
    // lie past the limit.
    const int levels = 200;
    for (int level = 1; level <= levels; ++level)
        opml += "<outline text=\"level " + QByteArray::number(level) + "\">";
    opml += "<outline text=\"Bottom\" xmlUrl=\"https://example.org/bottom\"/>";
    for (int level = 1; level <= levels; ++level)
        opml += "</outline>";
    opml += "</body></opml>";
    const QString path = library.root.filePath("deep.opml");
    writeBytes(path, opml);

    std::optional<std::vector<FeedPtr>> imported;
    FeedsOPMLReader::create(sessions.factory())
        ->read({QUrl::fromLocalFile(path)}, [&](const auto& feeds, const QStringList&) { imported = feeds; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return imported.has_value(); }));
    FeedsManager manager;
    {
        StdoutCapture output;
        ASSERT_TRUE(manager.importFeeds(*imported, false));
        EXPECT_TRUE(output.text().contains(
            QStringLiteral(
                "Groups nested deeper than %1 levels cannot be saved: the feeds of %2 deeper groups "
                "were put into their group at level %1.\n")
                .arg(model::maximumGroupNesting)
                .arg(levels - model::maximumGroupNesting)))
            << output.text().toStdString();
        EXPECT_TRUE(LibraryStorage(library.folder, sessions.factory()).save(manager));
        EXPECT_FALSE(output.text().contains("Could not")) << output.text().toStdString();
    }
    FeedsManager reloaded;
    LibraryStorage(library.folder, sessions.factory()).load(reloaded);
    QStringList items;
    // After the save and reload the tree is exactly at the limit, and Bottom has been lifted
    // rather than lost.
    EXPECT_EQ(nesting(reloaded.feeds(), &items), model::maximumGroupNesting);
    EXPECT_EQ(items, QStringList({"Top", "Bottom"}));
}

TEST_F(GroupNestingTest, ALibraryNestedDeeperThanTheReaderGoesLoadsItsUpperLevels) {
    // Written with a larger cap, as another writer (or an older one) could.
    const int levels = 300;
    platform::PlistLimits generous;
    // A depth cap raised in step with `levels`, so `archive` accepts a tree deeper than the reader
    // will load.
    generous.maxObjectDepth = 4 * levels;
    const auto root = std::make_shared<FeedGroup>(QStringLiteral("__SAVED_FEED_GROUP__"),
                                                  std::vector<FeedPtr>{item("Top"), chain(levels)});
    const auto bytes = platform::KeyedArchiver::archive(platform::ArchiveValue::object(root), generous);
    ASSERT_TRUE(bytes.ok());
    writeBytes(library.path("Feeds.newsdrop"), bytes.value());

    FeedsManager manager;
    {
        StdoutCapture output;
        LibraryStorage store(library.folder, sessions.factory());
        store.load(manager);
        QStringList items;
        EXPECT_EQ(nesting(manager.feeds(), &items), model::maximumGroupNesting);
        // Every subscription the reader reached is there; the file keeps the rest.
        EXPECT_EQ(items.size(), model::maximumGroupNesting + 1);
        EXPECT_EQ(items.first(), "Top");
        EXPECT_TRUE(store.save(manager));
        // The save writes the truncated tree and keeps the file it could not fully read under this
        // name instead of overwriting it.
        EXPECT_TRUE(library.entries().contains("Feeds.unreadable.newsdrop"))
            << library.entries().join(", ").toStdString();
        EXPECT_FALSE(output.text().contains("Could not write")) << output.text().toStdString();
    }
    FeedsManager reloaded;
    LibraryStorage(library.folder, sessions.factory()).load(reloaded);
    // The truncated tree that was saved reloads unchanged.
    EXPECT_EQ(describeFeeds(reloaded.feeds()), describeFeeds(manager.feeds()));
}
