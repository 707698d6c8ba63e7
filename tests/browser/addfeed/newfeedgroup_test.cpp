/*
 * Tests the group kind of the new-feed sheet through the SheetTest fixture. A new name appends an
 * empty FeedGroup at the end of the library, posts newFeedDidAddFeed and counts one addition, but
 * writes no save. Editing renames the group in place and posts newFeedDidUpdateFeed. An empty name
 * raises an application-modal alert and keeps the sheet open, and closing without OK changes
 * nothing.
 */
#include <QKeyEvent>

#include "model/feedgroup.h"
#include "sheetfixture.h"
#include "model/notificationnames.h"

TEST_F(SheetTest, ANamedGroupIsAppendedAndAnnouncedButNotSaved) {
    manager.appendFeeds({std::make_shared<FeedGroup>("First")});
    // Resets the counter so that only the sheet's own addition is counted.
    changes.added = 0;
    present(NewFeedWindowController::Kind::group());
    EXPECT_EQ(window->windowTitle(), "New Feed Group");
    EXPECT_EQ(field(groupPage(), "nameTextField").text(), "");
    field(groupPage(), "nameTextField").setText("News");
    press(groupPage(), "okButton");

    ASSERT_EQ(manager.feeds().size(), 2u);
    // Index 1: the new group goes after the one already there.
    const auto added = std::dynamic_pointer_cast<FeedGroup>(manager.feeds()[1]);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->name(), "News");
    EXPECT_TRUE(added->feeds().empty());
    ASSERT_EQ(postedCount(notificationnames::newFeedDidAddFeed), 1);
    // Each posted entry pairs a notification name with the feed it is about.
    EXPECT_EQ(posted[0].second, static_cast<const Feed*>(added.get()));
    EXPECT_EQ(changes.added, 1);
    EXPECT_EQ(saves, 0) << "the library file waits for the next save";
    EXPECT_FALSE(window->isVisible());
}

TEST_F(SheetTest, RenamingAGroupPostsItsUpdate) {
    const auto group = std::make_shared<FeedGroup>("Old");
    manager.appendFeeds({group});
    present(NewFeedWindowController::Kind::group(group));
    EXPECT_EQ(window->windowTitle(), "Edit Feed Group");
    EXPECT_EQ(field(groupPage(), "nameTextField").text(), "Old");
    field(groupPage(), "nameTextField").setText("Renamed");
    press(groupPage(), "okButton");

    EXPECT_EQ(group->name(), "Renamed");
    EXPECT_EQ(manager.feeds().size(), 1u);
    ASSERT_EQ(postedCount(notificationnames::newFeedDidUpdateFeed), 1);
    EXPECT_EQ(posted[0].second, static_cast<const Feed*>(group.get()));
    // The rename is counted as an edit, not as an addition.
    EXPECT_EQ(changes.edited, 1) << "the menu and the sidebar follow the new name";
    EXPECT_EQ(saves, 0);
}

TEST_F(SheetTest, AnEmptyGroupNameAlertsAndCancelChangesNothing) {
    const auto group = std::make_shared<FeedGroup>("Kept");
    manager.appendFeeds({group});
    present(NewFeedWindowController::Kind::group(group));
    field(groupPage(), "nameTextField").setText("");
    press(groupPage(), "okButton");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "Name cannot be empty");
    EXPECT_EQ(alerts[0].information, "Please provide a name to the group.");
    EXPECT_EQ(alerts[0].mode, SheetAlertMode::applicationModal);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(group->name(), "Kept");

    // Text typed and then closed away is discarded; the name stays "Kept" and nothing is posted.
    field(groupPage(), "nameTextField").setText("Typed");
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(group->name(), "Kept");
    EXPECT_TRUE(posted.empty());
}
