/*
 * Tests how FeedGroup keeps its children's parent links: insertChild sets them, removeChild and
 * removeAllChildren clear them, and a destroyed group leaves its children without a parent. A
 * group built around an existing list must leave parents as they were. Also covers
 * Feed::kindFromInt and the lifetime line a group prints on destruction when debug logging is on.
 * Separators serve as the simplest children.
 */
#include <QLoggingCategory>
#include <gtest/gtest.h>
#include <vector>

#include "model/feedgroup.h"
#include "model/feedseparator.h"
#include "platform/logging.h"
#include "support/debugcategory.h"
#include "support/stdoutcapture.h"

namespace {

std::vector<FeedPtr> separators(int count) {
    std::vector<FeedPtr> result;
    for (int i = 0; i < count; ++i)
        result.push_back(std::make_shared<FeedSeparator>());
    return result;
}

} // namespace

// Only 0, 1 and 2 map to a kind; anything else, negative included, gives nullopt.
TEST(FeedKind, FromIntKnowsOnlyTheThreeKinds) {
    EXPECT_EQ(Feed::kindFromInt(0), Feed::Kind::item);
    EXPECT_EQ(Feed::kindFromInt(1), Feed::Kind::group);
    EXPECT_EQ(Feed::kindFromInt(2), Feed::Kind::separator);
    EXPECT_EQ(Feed::kindFromInt(3), std::nullopt);
    EXPECT_EQ(Feed::kindFromInt(-1), std::nullopt);
}

// Each row starts from a fresh group with two separators, so count is 2 and an append lands at
// position 2.
TEST(FeedGroup, InsertChildPlacesByIndexOrAppends) {
    struct Row {
        const char* what;
        qint64 index;
        size_t expectedPosition;
    } rows[] = {
        // Indexes inside 0...count insert at that place.
        {"front", 0, 0},
        {"middle", 1, 1},
        {"count appends", 2, 2},
        // Anything else appends instead of failing.
        {"negative", -1, 2},
        {"past the end", 3, 2},
        {"far past the end", 1000, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto group = std::make_shared<FeedGroup>("g");
        const auto existing = separators(2);
        for (const auto& feed : existing)
            group->insertChild(feed, -1);
        auto feed = std::make_shared<FeedSeparator>();
        group->insertChild(feed, row.index);
        ASSERT_EQ(group->feeds().size(), 3u);
        EXPECT_EQ(group->feeds()[row.expectedPosition], feed);
        EXPECT_EQ(feed->parent(), group);
    }
}

// The same child sits at positions 0 and 2: removeChild takes only the first entry, yet clears the
// parent while the second entry remains.
TEST(FeedGroup, ChildInsertedTwiceIsRemovedOnceAndLosesItsParent) {
    auto group = std::make_shared<FeedGroup>("g");
    auto other = std::make_shared<FeedSeparator>();
    auto twice = std::make_shared<FeedSeparator>();
    group->insertChild(twice, 0);
    group->insertChild(other, 1);
    group->insertChild(twice, 2);
    ASSERT_EQ(group->feeds().size(), 3u);

    group->removeChild(twice);
    ASSERT_EQ(group->feeds().size(), 2u);
    EXPECT_EQ(group->feeds()[0], other) << "only the first entry goes";
    EXPECT_EQ(group->feeds()[1], twice);
    EXPECT_EQ(twice->parent(), nullptr) << "the parent is cleared although an entry is left";
}

// The stranger belongs to another group; removing it here leaves this group's list and the
// stranger's parent untouched.
TEST(FeedGroup, RemovingAStrangerChangesNothingNotEvenItsParent) {
    auto group = std::make_shared<FeedGroup>("g");
    auto elsewhere = std::make_shared<FeedGroup>("elsewhere");
    auto child = std::make_shared<FeedSeparator>();
    auto stranger = std::make_shared<FeedSeparator>();
    group->insertChild(child, 0);
    elsewhere->insertChild(stranger, 0);

    group->removeChild(stranger);
    EXPECT_EQ(group->feeds().size(), 1u);
    EXPECT_EQ(stranger->parent(), elsewhere);
}

// Clearing an empty group must work; then children[0] is listed twice, and every parent must still
// end up cleared.
TEST(FeedGroup, RemoveAllChildrenClearsEveryParentIncludingDuplicates) {
    auto group = std::make_shared<FeedGroup>("g");
    group->removeAllChildren();
    EXPECT_TRUE(group->feeds().empty());

    const auto children = separators(3);
    for (const auto& child : children)
        group->insertChild(child, -1);
    group->insertChild(children[0], -1);
    group->removeAllChildren();
    EXPECT_TRUE(group->feeds().empty());
    for (const auto& child : children)
        EXPECT_EQ(child->parent(), nullptr);
}

TEST(FeedGroup, ChildOutlivesItsGroupWithAnEmptyParentAndTheGroupSaysGoodbyeOnlyWhenAskedTo) {
    // Runs once with lifetime logging off and once with it on, checking the printed line each
    // time.
    for (const bool lifetimeLines : {false, true}) {
        SCOPED_TRACE(lifetimeLines);
        // The filter rule enables the newsdrop.library debug category that prints the lifetime
        // line.
        QLoggingCategory::setFilterRules(lifetimeLines ? "newsdrop.library.debug=true" : "");
        auto child = std::make_shared<FeedSeparator>();
        testsupport::StdoutCapture capture;
        {
            auto group = std::make_shared<FeedGroup>("News");
            group->insertChild(child, 0);
            EXPECT_EQ(child->parent(), group);
        }
        // Turns logging back off before checking, so later tests print nothing extra.
        QLoggingCategory::setFilterRules("");
        // The child lives on through its own shared pointer, and its parent reads as null once the
        // group is gone.
        EXPECT_EQ(child->parent(), nullptr);
        EXPECT_EQ(capture.text(), lifetimeLines ? "Removing FeedGroup News\n" : "");
    }
}

TEST(FeedGroup, AGroupAroundAListLeavesParentsAlone) {
    auto owner = std::make_shared<FeedGroup>("owner");
    auto child = std::make_shared<FeedSeparator>();
    auto topLevel = std::make_shared<FeedSeparator>();
    owner->insertChild(child, 0);
    {
        // The list constructor holds both children without claiming them: topLevel stays without a
        // parent and child stays with owner, even after the wrapper is destroyed.
        auto wrapper = std::make_shared<FeedGroup>("wrapper", std::vector<FeedPtr>{topLevel, child});
        EXPECT_EQ(wrapper->feeds().size(), 2u);
        EXPECT_EQ(topLevel->parent(), nullptr);
        EXPECT_EQ(child->parent(), owner);
    }
    EXPECT_EQ(child->parent(), owner);
}
