/*
 * Tests drag and drop in the feeds sidebar: the data controller's canDropMimeData and
 * dropMimeData, and the tree view's own drag and drop handling. Each test puts entries into the
 * library through manager and records the dragged feeds on the controller with setDraggedFeeds. It
 * then hands over a marker payload that carries only the controller's pasteboard type and checks
 * the result. The checks cover the library's top-level order, the contents of group G, the count
 * of menu updates and, through expectMirrorsLibrary, that the outline's rows still match the
 * library.
 */
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeView>

#include "browser/feeds/feedsoutlineview.h"
#include "feeds/sidebarfixture.h"
#include "model/feedseparator.h"
#include "model/inertfeedsession.h"

namespace {

using CollectionGroupKind = FeedsOutlineViewDataController::CollectionGroupKind;

// The payload carries no feed data, only the pasteboard type with empty bytes; the feeds to move
// come from setDraggedFeeds. The caller owns the result, and every caller here holds it in a
// unique_ptr.
QMimeData* marker() {
    auto* data = new QMimeData;
    data->setData(FeedsOutlineViewDataController::pasteboardType, QByteArray());
    return data;
}

// A library of named entries: top level A, B, C, D and a group G holding G1, G2
// and a subgroup S holding S1.
class SidebarDrops : public SidebarFixture {
  protected:
    // The entries are only created here; none is in the library until a test adds it through
    // manager. S is made before G because G's child list takes S.
    SidebarDrops() {
        for (const char* name : {"A", "B", "C", "D"})
            feeds[name] = makeItem(name);
        feeds["G1"] = makeItem("G1");
        feeds["G2"] = makeItem("G2");
        feeds["S1"] = makeItem("S1");
        feeds["S"] = makeGroup("S", {feeds["S1"]});
        feeds["G"] = makeGroup("G", {feeds["G1"], feeds["G2"], feeds["S"]});
    }
    // "Feeds" and "Collections" map to the two group rows, "Today" to the first row under the
    // collections group and "" to the invisible root; any other name goes through indexForFeed,
    // and a name missing from feeds throws from at().
    QModelIndex rowOf(const QString& name) {
        if (name == "Feeds")
            return feedsRow();
        if (name == "Collections")
            return outline().collectionGroupIndex(CollectionGroupKind::collections);
        if (name == "Today")
            return outline().index(0, 0, outline().collectionGroupIndex(CollectionGroupKind::collections));
        return name.isEmpty() ? QModelIndex() : outline().indexForFeed(feeds.at(name));
    }
    static QStringList names(const std::vector<FeedPtr>& list) {
        QStringList result;
        for (const auto& feed : list)
            result << feed->name();
        return result;
    }
    // Row -1 drops onto the target itself, and column 0 is always used. The dragged feeds are
    // cleared afterwards so that a later drop cannot pick them up again.
    bool drop(const QString& dragged, const QString& target, int row) {
        outline().setDraggedFeeds({feeds.at(dragged)});
        std::unique_ptr<QMimeData> data(marker());
        const bool moved = outline().dropMimeData(data.get(), Qt::MoveAction, row, 0, rowOf(target));
        outline().setDraggedFeeds({});
        return moved;
    }

    // Tests add more names to this map, such as "-" for a separator and "Running" and "Paused".
    std::map<QString, FeedPtr> feeds;
};

} // namespace

TEST_F(SidebarDrops, MovesTheDraggedFeedWhereItWasDropped) {
    struct Case {
        const char* what;
        QString dragged;
        QString target; // "" is the root level
        int row;
        QStringList top;
        QStringList group;
    };
    // Worked case: A dropped at row 3 of Feeds in A, B, C, D, G lands before D and gives B, C, A,
    // D, G, so the row counts the list as it was before A left it.
    const Case cases[] = {
        {"down in one list", "A", "Feeds", 3, {"B", "C", "A", "D", "G"}, {"G1", "G2", "S"}},
        {"up in one list", "D", "Feeds", 1, {"A", "D", "B", "C", "G"}, {"G1", "G2", "S"}},
        {"a group's first child to the top level",
         "G1",
         "Feeds",
         2,
         {"A", "B", "G1", "C", "D", "G"},
         {"G2", "S"}},
        {"on a group row: to its end", "A", "G", -1, {"B", "C", "D", "G"}, {"G1", "G2", "S", "A"}},
        {"on the Feeds row: to the end", "G1", "Feeds", -1, {"A", "B", "C", "D", "G", "G1"}, {"G2", "S"}},
        // The root's row counts the two group rows, not the library's entries.
        {"root level between the group rows", "G2", "", 1, {"A", "G2", "B", "C", "D", "G"}, {"G1", "S"}},
        {"an index beyond the end", "B", "", 9, {"A", "C", "D", "G", "B"}, {"G1", "G2", "S"}},
        {"a group into the top level", "S", "Feeds", 0, {"S", "A", "B", "C", "D", "G"}, {"G1", "G2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The library is emptied and G rebuilt with its three children because an earlier case may
        // have moved them, so each case starts from the same five top-level entries.
        manager.setFeeds({});
        feeds.at("G") = makeGroup("G", {feeds.at("G1"), feeds.at("G2"), feeds.at("S")});
        manager.setFeeds({feeds.at("A"), feeds.at("B"), feeds.at("C"), feeds.at("D"), feeds.at("G")});
        const int menuUpdatesBefore = menuUpdates;
        EXPECT_TRUE(drop(c.dragged, c.target, c.row));
        EXPECT_EQ(names(manager.feeds()), c.top);
        EXPECT_EQ(names(std::static_pointer_cast<FeedGroup>(feeds.at("G"))->feeds()), c.group);
        // Each successful drop updates the menu exactly once.
        EXPECT_EQ(menuUpdates, menuUpdatesBefore + 1);
        expectMirrorsLibrary();
    }
}

TEST_F(SidebarDrops, ValidationRefusesCollectionsLeavesAndAGroupIntoItself) {
    manager.appendFeeds({feeds.at("A"), std::make_shared<FeedSeparator>(), feeds.at("G")});
    // The separator was created inline, so it is looked up in the library to give it a name for
    // rowOf.
    feeds["-"] = manager.feeds()[1];
    struct Case {
        const char* what;
        QString dragged;
        QString target;
        int row;
        bool allowed;
    };
    const Case cases[] = {
        {"the collections group", "A", "Collections", -1, false},
        {"between collection rows", "A", "Collections", 1, false},
        {"a collection row", "A", "Today", -1, false},
        {"the feeds group", "A", "Feeds", -1, true},
        {"the root level", "A", "", 1, true},
        {"on a subscription", "G1", "A", -1, false},
        {"on a separator", "A", "-", -1, false},
        {"on another group", "A", "G", -1, true},
        {"between a group's rows", "A", "G", 1, true},
        {"a group on itself", "G", "G", -1, false},
        {"a group between its own rows", "G", "G", 0, false},
        {"a group into its subgroup", "G", "S", -1, false},
        {"a subgroup into its parent", "S", "G", -1, true},
    };
    sidebar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        outline().setDraggedFeeds({feeds.at(c.dragged)});
        std::unique_ptr<QMimeData> data(marker());
        EXPECT_EQ(outline().canDropMimeData(data.get(), Qt::MoveAction, c.row, 0, rowOf(c.target)),
                  c.allowed);
    }
    // Only the program's own marker is taken.
    QMimeData text;
    text.setText("A");
    // The dragged feeds of the last case are still set, so this refusal rests on the mime type
    // alone.
    EXPECT_FALSE(outline().canDropMimeData(&text, Qt::MoveAction, -1, 0, feedsRow()));
}

TEST_F(SidebarDrops, AForeignDragMovesNothingButStillUpdatesTheMenu) {
    manager.appendFeeds({feeds.at("A"), feeds.at("B")});
    std::unique_ptr<QMimeData> data(marker());
    // The payload has the marker, but no feeds are being dragged.
    EXPECT_FALSE(outline().dropMimeData(data.get(), Qt::MoveAction, 0, 0, feedsRow()));
    outline().setDraggedFeeds({feeds.at("B")});
    QMimeData unmarked;
    EXPECT_FALSE(outline().dropMimeData(&unmarked, Qt::MoveAction, 0, 0, feedsRow()));
    EXPECT_EQ(names(manager.feeds()), QStringList({"A", "B"}));
    // The two refused drops each still produced one menu update.
    EXPECT_EQ(menuUpdates, 2);
}

TEST_F(SidebarDrops, AFeedThatLeftTheLibraryDuringTheDragIsSkipped) {
    manager.appendFeeds({feeds.at("A"), feeds.at("B"), feeds.at("G")});
    sidebar();
    outline().setDraggedFeeds({feeds.at("A"), feeds.at("G1")});
    // Both dragged entries leave the library before the drop: A directly and G1 together with G.
    manager.removeFeed(feeds.at("A"), nullptr);
    manager.removeFeed(feeds.at("G"), nullptr); // G1 goes with its group
    std::unique_ptr<QMimeData> data(marker());
    EXPECT_FALSE(outline().dropMimeData(data.get(), Qt::MoveAction, 0, 0, feedsRow()));
    EXPECT_EQ(names(manager.feeds()), QStringList({"B"}));
    expectMirrorsLibrary();
}

TEST_F(SidebarDrops, SeveralDraggedFeedsKeepTheirOrder) {
    manager.appendFeeds({feeds.at("A"), feeds.at("B"), feeds.at("C"), feeds.at("D")});
    outline().setDraggedFeeds({feeds.at("A"), feeds.at("B")});
    std::unique_ptr<QMimeData> data(marker());
    // Row 4 is the end of the four-entry list, and A and B arrive there in the order they were
    // dragged.
    EXPECT_TRUE(outline().dropMimeData(data.get(), Qt::MoveAction, 4, 0, feedsRow()));
    EXPECT_EQ(names(manager.feeds()), QStringList({"C", "D", "A", "B"}));
    expectMirrorsLibrary();
}

TEST_F(SidebarDrops, AMoveKeepsTheRefreshAsItWas) {
    int fetches = 0;
    // The session counts its start calls, so a move that caused a fetch would raise fetches above
    // zero.
    class CountingSession : public InertFeedSession {
      public:
        CountingSession(const QUrl& url, int& fetches) : InertFeedSession(url), m_fetches(fetches) {}
        void start(const QByteArray&) override { ++m_fetches; }

      private:
        int& m_fetches;
    };
    auto factory = [&fetches](const QUrl& url) { return std::make_shared<CountingSession>(url, fetches); };
    const FeedItemPtr running = FeedItem::create("Running", QUrl("http://127.0.0.1/r"), 30, {}, {}, factory);
    const FeedItemPtr paused = FeedItem::create("Paused", QUrl("http://127.0.0.1/p"), 30, {}, {}, factory);
    feeds["Running"] = running;
    feeds["Paused"] = paused;
    manager.appendFeeds({running, paused, feeds.at("G")});
    // Only Running is started, so the test can check that a move leaves a running and a paused
    // entry as each was.
    running->startUpdating(false);

    EXPECT_TRUE(drop("Running", "G", -1));
    // Paused goes in between G's rows, at row 0.
    EXPECT_TRUE(drop("Paused", "G", 0));

    ASSERT_NE(running->vellumSessionTimer(), nullptr);
    // The 30 passed to create appears on the timer as 30 * 60 seconds.
    EXPECT_EQ(running->vellumSessionTimer()->intervalSeconds(), 30 * 60);
    EXPECT_EQ(paused->vellumSessionTimer(), nullptr);
    EXPECT_EQ(fetches, 0);
    EXPECT_EQ(running->parent(), feeds.at("G"));
}

// The view's own drop handling: where the pointer is decides the target, and the
// view removes no rows of its own after the move.
TEST_F(SidebarDrops, TheViewTurnsThePointerIntoTheDropTarget) {
    manager.appendFeeds({feeds.at("A"), feeds.at("B"), feeds.at("G")});
    QTreeView& view = *sidebar().outlineView();
    view.resize(300, 400);
    view.show();
    view.expandAll();
    struct Case {
        const char* what;
        QString dragged;
        QString over;
        int where; // -1 the row's top edge, 0 its middle, 1 its bottom edge
        bool accepted;
        QStringList top;
        QStringList group;
    };
    // The cases run in order without resetting the library, so the refused last case expects the
    // order the third case left behind.
    const Case cases[] = {
        {"on a group row", "A", "G", 0, true, {"B", "G"}, {"G1", "G2", "S", "A"}},
        {"above a subscription", "A", "B", -1, true, {"A", "B", "G"}, {"G1", "G2", "S"}},
        {"below a group's child", "G1", "G2", 1, true, {"A", "B", "G"}, {"G2", "G1", "S"}},
        {"on the collections", "B", "Collections", 0, false, {"A", "B", "G"}, {"G2", "G1", "S"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect rect = view.visualRect(rowOf(c.over));
        // The point sits one pixel inside the top or bottom edge, so it stays on that row but
        // falls in the zone above or below it rather than onto it.
        const QPoint point(rect.center().x(), c.where < 0   ? rect.top() + 1
                                              : c.where > 0 ? rect.bottom() - 1
                                                            : rect.center().y());
        std::unique_ptr<QMimeData> data(marker());
        outline().setDraggedFeeds({feeds.at(c.dragged)});
        // The enter event goes first, as in a real drag, and then the move event whose acceptance
        // decides whether a drop is sent.
        QDragEnterEvent enter(point, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &enter);
        QDragMoveEvent move(point, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &move);
        EXPECT_EQ(move.isAccepted(), c.accepted);
        if (move.isAccepted()) {
            QDropEvent dropped(point, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view.viewport(), &dropped);
        }
        outline().setDraggedFeeds({});
        EXPECT_EQ(names(manager.feeds()), c.top);
        EXPECT_EQ(names(std::static_pointer_cast<FeedGroup>(feeds.at("G"))->feeds()), c.group);
        expectMirrorsLibrary();
    }
    view.hide();
}

namespace {

// The view whose drags are recorded instead of run: a real drag waits for the pointer.
class RecordingOutlineView : public FeedsOutlineView {
  public:
    // Persistent indexes keep pointing at their rows if the model changes after the drag.
    std::vector<QPersistentModelIndex> draggedFrom;

  protected:
    // Only the current index is recorded, so no real drag is started and the test does not wait on
    // the pointer.
    void startDrag(Qt::DropActions) override { draggedFrom.emplace_back(currentIndex()); }
};

} // namespace

TEST_F(SidebarDrops, ASeparatorIsDraggedAndNothingIsRubberBandSelected) {
    const auto separator = std::make_shared<FeedSeparator>();
    manager.appendFeeds({feeds.at("A"), separator, feeds.at("B"), feeds.at("C")});
    RecordingOutlineView view;
    view.setDataController(&outline());
    view.resize(300, 400);
    view.show();
    view.expandAll();
    const auto pressAndMove = [&](const QModelIndex& row) {
        const QPoint from = view.visualRect(row).center();
        // The pointer moves three row heights down, which should be past the distance the view
        // needs before it starts a drag.
        const QPoint to = from + QPoint(0, 3 * view.visualRect(row).height());
        QMouseEvent press(QEvent::MouseButtonPress, from, view.viewport()->mapToGlobal(from), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &press);
        // The view's own drag starts at the second move.
        for (int i = 0; i < 2; ++i) {
            QMouseEvent move(QEvent::MouseMove, to, view.viewport()->mapToGlobal(to), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view.viewport(), &move);
        }
        QMouseEvent release(QEvent::MouseButtonRelease, to, view.viewport()->mapToGlobal(to), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &release);
    };

    pressAndMove(outline().indexForFeed(separator));
    EXPECT_EQ(view.draggedFrom.size(), 1u);
    // A drag from the separator row leaves nothing selected: the press on it selects nothing, and
    // the move did not select rows by rubber band.
    EXPECT_TRUE(view.selectionModel()->selectedRows().isEmpty());

    // A subscription's row drags as the view does it, selected first.
    pressAndMove(rowOf("A"));
    ASSERT_EQ(view.draggedFrom.size(), 2u);
    // The recorded index is A's row, which the press made current before the drag began.
    EXPECT_EQ(view.draggedFrom.back(), rowOf("A"));
    view.hide();
}
