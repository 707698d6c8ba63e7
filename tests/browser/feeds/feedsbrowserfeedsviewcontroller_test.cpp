/*
 * Tests the feeds sidebar controller on top of SidebarFixture. Each test fills the fixture's feeds
 * manager and drives the outline view through selection, view signals or the sidebar's actions. It
 * then checks what the fixture's responder recorded, the outline model's rows and counters, and
 * the delete action's state. Removal is confirmed by an alert: a test triggers the action, polls
 * the event loop until a message box appears, answers it by button text, and then waits for the
 * library to change instead of expecting it to happen inside trigger(). One plain test checks the
 * wording of the removal question for each kind of feed, without a sidebar.
 */
#include <QAction>
#include <QMenu>
#include <QMessageBox>

#include "browser/feeds/feedsoutlineview.h"
#include "feeds/sidebarfixture.h"
#include "support/alerttestsupport.h"
#include "support/eventloop.h"

namespace {

using CollectionGroupKind = FeedsOutlineViewDataController::CollectionGroupKind;

// Adds two helpers that act on the live sidebar view, so the sidebar's own selection and alert
// handling run as they do in the app.
class SidebarController : public SidebarFixture {
  protected:
    // Selects a row as a click would: ClearAndSelect with Rows makes it the only selected row and
    // the current one, so the sidebar's selection handlers fire.
    void select(const QModelIndex& index) {
        sidebar().outlineView()->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Polls the event loop until shownAlert() returns a box and hands it back, because the alert
    // appears after the triggering call has returned. The result can still be null, and each
    // caller asserts against that.
    QMessageBox* waitForAlert() {
        QMessageBox* box = nullptr;
        testsupport::waitUntil([&] { return (box = shownAlert()) != nullptr; });
        return box;
    }
};

} // namespace

// Selecting a feed from code must expand every collapsed ancestor, from the top Feeds row down
// through Outer and Inner, before the feed's row can be selected and sent to the responder.
TEST_F(SidebarController, RevealsAFeedInsideCollapsedNestedGroups) {
    const FeedItemPtr deep = makeItem("Deep");
    const FeedGroupPtr inner = makeGroup("Inner", {makeItem("Other"), deep});
    const FeedGroupPtr outer = makeGroup("Outer", {inner});
    manager.appendFeeds({outer});
    FeedsOutlineView* view = sidebar().outlineView();
    view->resize(200, 120);
    // Collapsing the top Feeds row hides both groups; the assertion confirms the outer group
    // starts collapsed, so the expansions checked below come from setSelectedFeed.
    view->collapse(feedsRow());
    ASSERT_FALSE(view->isExpanded(outline().indexForFeed(outer)));

    sidebar().setSelectedFeed(deep);

    EXPECT_TRUE(view->isExpanded(feedsRow()));
    EXPECT_TRUE(view->isExpanded(outline().indexForFeed(outer)));
    EXPECT_TRUE(view->isExpanded(outline().indexForFeed(inner)));
    EXPECT_EQ(view->selectionModel()->selectedRows().value(0), outline().indexForFeed(deep));
    EXPECT_EQ(sidebar().selectedFeed(), deep);
    ASSERT_FALSE(responder.shownFeeds.empty());
    EXPECT_EQ(responder.shownFeeds.back(), deep);
    // Selecting the same feed again selects nothing anew.
    const size_t shown = responder.shownFeeds.size();
    sidebar().setSelectedFeed(deep);
    EXPECT_EQ(responder.shownFeeds.size(), shown);

    // Coming on screen again reloads the rows and reveals the selected feed anew.
    view->collapseAll();
    // After collapseAll, viewDidAppear must rebuild the expansion and selection from the feed the
    // sidebar remembers, not from the view's current state.
    sidebar().viewDidAppear();
    EXPECT_TRUE(view->isExpanded(outline().indexForFeed(inner)));
    EXPECT_EQ(view->selectionModel()->selectedRows().value(0), outline().indexForFeed(deep));
    EXPECT_EQ(sidebar().selectedFeed(), deep);
}

// Three selection outcomes: a collection row sends its articles and disables delete; a feed row
// sends the feed and enables delete; clearing the selection sends a null feed. The collection at
// row 1 lists both of the item's two articles.
TEST_F(SidebarController, SelectionSendsTheFeedTheCollectionOrNothing) {
    const FeedItemPtr item = makeItem("Item", 2);
    manager.appendFeeds({item});
    // The collections are rebuilt explicitly so that the collection rows reflect the item that was
    // just appended.
    collections.updateCollections();
    select(outline().index(1, 0, outline().collectionGroupIndex(CollectionGroupKind::collections)));
    ASSERT_EQ(responder.shownCollections.size(), 1U);
    EXPECT_EQ(responder.shownCollections.back().size(), 2U);
    EXPECT_EQ(sidebar().selectedFeed(), nullptr);
    EXPECT_FALSE(sidebar().deleteAction()->isEnabled());

    select(outline().indexForFeed(item));
    EXPECT_EQ(responder.shownFeeds.back(), item);
    EXPECT_TRUE(sidebar().deleteAction()->isEnabled());

    sidebar().outlineView()->selectionModel()->clearSelection();
    EXPECT_EQ(responder.shownFeeds.back(), nullptr);
    EXPECT_FALSE(sidebar().deleteAction()->isEnabled());
}

// Cancel leaves both feeds, counts no removal and shows no collection. Yes removes only the
// selected feed, then sends an empty collection list, clears the selection and disables the
// action.
TEST_F(SidebarController, DeleteAsksAndRemovesOnlyOnYes) {
    const FeedItemPtr item = makeItem("Item", 1);
    manager.appendFeeds({makeItem("Keep"), item});
    select(outline().indexForFeed(item));
    QAction* deleteAction = sidebar().deleteAction();
    // The action answers the platform Delete key only while focus is in the sidebar widget or one
    // of its children, so Delete pressed in another pane does not reach it.
    EXPECT_EQ(deleteAction->shortcut(), QKeySequence(QKeySequence::Delete));
    EXPECT_EQ(deleteAction->shortcutContext(), Qt::WidgetWithChildrenShortcut);

    deleteAction->trigger();
    QMessageBox* box = waitForAlert();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Delete \u201cItem\u201d?");
    EXPECT_EQ(box->informativeText(), "This action cannot be undone.");
    click(*box, "Cancel");
    // Draining events lets any work queued by the Cancel answer run before the library is checked,
    // so a late removal would still be caught.
    testsupport::drainEvents();
    EXPECT_EQ(manager.feeds().size(), 2U);
    EXPECT_EQ(removals, 0);
    EXPECT_TRUE(responder.shownCollections.empty());

    deleteAction->trigger();
    box = waitForAlert();
    ASSERT_NE(box, nullptr);
    click(*box, "Yes");
    testsupport::waitUntil([&] { return manager.feeds().size() == 1; });
    EXPECT_EQ(manager.feeds(), std::vector<FeedPtr>({manager.feeds().front()}));
    // The removed item no longer has a row in the outline model, and expectMirrorsLibrary then
    // compares the whole outline with the manager's tree.
    EXPECT_FALSE(outline().indexForFeed(item).isValid());
    expectMirrorsLibrary();
    EXPECT_EQ(removals, 1);
    ASSERT_FALSE(responder.shownCollections.empty());
    EXPECT_TRUE(responder.shownCollections.back().empty());
    EXPECT_EQ(sidebar().selectedFeed(), nullptr);
    EXPECT_FALSE(deleteAction->isEnabled());
}

// Checks the static question text on its own. The twelve are ten top-level items plus a nested
// group of two items and one separator, so the group case counts through nesting. One member gives
// the singular wording, and none drops the clause entirely.
TEST(SidebarRemovalQuestion, NamesWhatGoesWithTheFeed) {
    std::vector<FeedPtr> twelve;
    for (int i = 0; i < 10; ++i)
        twelve.push_back(makeItem(QString::number(i)));
    twelve.push_back(
        makeGroup("Nested", {makeItem("10"), makeItem("11"), std::make_shared<FeedSeparator>()}));
    struct Case {
        const char* name;
        FeedPtr feed;
        QString question;
    };
    const Case cases[] = {
        {"subscription", makeItem("Alpha News"), "Delete \u201cAlpha News\u201d?"},
        // Nested groups' subscriptions go too, and count; separators do not.
        {"group", makeGroup("Science & Tech", twelve), "Delete \u201cScience & Tech\u201d and its 12 feeds?"},
        {"group of one", makeGroup("One", {makeItem("Only")}), "Delete \u201cOne\u201d and its feed?"},
        {"empty group", makeGroup("Empty", {}), "Delete \u201cEmpty\u201d?"},
        {"separator", std::make_shared<FeedSeparator>(), "Delete the separator?"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FeedsBrowserFeedsViewController::removalQuestion(*row.feed), row.question);
    }
}

// Removing a member must refresh every ancestor's counter. Inner starts at 2 + 3 = 5 and outer at
// 5 + 1 = 6; removing Gone's 2 leaves inner at 3 and outer at 4.
TEST_F(SidebarController, GroupCountsFollowADeletedMember) {
    const FeedItemPtr gone = makeItem("Gone", 2);
    const FeedItemPtr nested = makeItem("Nested", 3);
    const FeedGroupPtr inner = makeGroup("Inner", {gone, nested});
    const FeedGroupPtr outer = makeGroup("Outer", {inner, makeItem("Stays", 1)});
    manager.appendFeeds({outer});
    // Reads the counter role from the model as text, which is how each row's kept count is
    // exposed.
    const auto counter = [&](const FeedPtr& feed) {
        return outline()
            .data(outline().indexForFeed(feed), FeedsOutlineViewDataController::CounterRole)
            .toString();
    };
    // Painted once, so the counts are the ones kept for the rows.
    ASSERT_EQ(counter(inner), "5");
    ASSERT_EQ(counter(outer), "6");

    sidebar().removeFeed(gone);
    EXPECT_EQ(counter(inner), "3");
    EXPECT_EQ(counter(outer), "4");
}

// Removing a group must stop every subscription beneath it, nested groups included: afterwards no
// item keeps a session timer or a delegate.
TEST_F(SidebarController, RemovingAGroupStopsEverySubscriptionInside) {
    const FeedItemPtr nested = makeItem("Nested");
    const FeedItemPtr direct = makeItem("Direct");
    const FeedGroupPtr group = makeGroup("Group", {direct, makeGroup("Inner", {nested})});
    manager.appendFeeds({group});
    // Both items start updating first, so the null timer and delegate checked afterwards follow
    // from the removal.
    for (const auto& item : {nested, direct})
        item->startUpdating(false);

    sidebar().removeFeed(group);

    for (const auto& item : {nested, direct}) {
        SCOPED_TRACE(item->name().toStdString());
        EXPECT_EQ(item->vellumSessionTimer(), nullptr);
        EXPECT_EQ(item->delegate(), nullptr);
    }
    expectMirrorsLibrary();
}

// A separator row's context menu holds exactly one action, and triggering it raises the same
// question the question test expects for a separator.
TEST_F(SidebarController, ASeparatorRowOffersDeleteWithTheSameQuestion) {
    const auto separator = std::make_shared<FeedSeparator>();
    manager.appendFeeds({makeItem("A"), separator});
    FeedsOutlineView* view = sidebar().outlineView();
    view->resize(300, 300);
    // The view is shown so that visualRect gives a real position for the separator row; the
    // context-menu signal is then emitted directly with that point.
    view->show();
    const QPoint where = view->visualRect(outline().indexForFeed(separator)).center();

    emit view->customContextMenuRequested(where);
    // findChild only finds the menu if it was created as a child of the view.
    QMenu* menu = view->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    menu->actions().front()->trigger();
    QMessageBox* box = waitForAlert();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Delete the separator?");
    click(*box, "Yes");
    testsupport::waitUntil([&] { return manager.feeds().size() == 1; });
    EXPECT_EQ(manager.feeds().size(), 1U);
    expectMirrorsLibrary();
    view->hide();
}

// A double click opens an editor only for the current selection, and only when that is a
// subscription or a group. The separator and the collection row record no edit, so each list holds
// exactly one feed.
TEST_F(SidebarController, DoubleClickEditsTheSelectedSubscriptionOrGroupOnly) {
    const FeedItemPtr item = makeItem("Item");
    const FeedGroupPtr group = makeGroup("Group");
    const auto separator = std::make_shared<FeedSeparator>();
    manager.appendFeeds({item, group, separator});
    FeedsOutlineView* view = sidebar().outlineView();

    // A separator cannot be selected, so a double click there edits nothing.
    emit view->doubleClicked(outline().indexForFeed(separator));
    select(outline().indexForFeed(item));
    emit view->doubleClicked(outline().indexForFeed(item));
    select(outline().indexForFeed(group));
    emit view->doubleClicked(outline().indexForFeed(group));
    // The collection row is selected before its double click, so its absence from both edit lists
    // comes from the row's kind and not from a missing selection.
    select(outline().index(0, 0, outline().collectionGroupIndex(CollectionGroupKind::collections)));
    emit view->doubleClicked(view->currentIndex());

    EXPECT_EQ(editedItems, std::vector<FeedItemPtr>({item}));
    EXPECT_EQ(editedGroups, std::vector<FeedGroupPtr>({group}));
}
