/*
 * Tests the article list controller: keyboard selection and opening, marking read on select,
 * unread marks and bold text, row reloads after notifications, the saved mark, source icons and
 * table setup. SetUp builds the controller on a fresh library's managers with a recording
 * responder, wraps its table model in a fatal QAbstractItemModelTester so every model change is
 * checked, and registers StateLog with the feeds manager until TearDown. Tests fill the library
 * first, then hand articles to the controller and read cells through cell and its shorthands.
 */
#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QFont>
#include <QIcon>
#include <QSignalSpy>
#include <QTableView>
#include <gtest/gtest.h>

#include "browser/articles/feedarticlestablemodel.h"
#include "browser/articles/feedsbrowserfeedarticlesviewcontroller.h"
#include "browsertestlibrary.h"
#include "model/notificationnames.h"

// In the helpers' namespace rather than using it: a file compiled in one batch with
// this one has helpers of the same names.
namespace browsertest {
using Model = FeedArticlesTableModel;

namespace {

// Posted by hand below with a subscription, an article or nothing as its object; the list reloads
// the matching rows.
const QString didUpdateFeed = QStringLiteral("NewFeedWindowControllerDidUpdateFeed");

// Keeps every article shown or opened in call order; showing a feed or a collection is ignored.
class RecordingResponder : public FeedsBrowserResponder {
  public:
    void showFeed(const FeedPtr&) override {}
    void showCollectionArticles(const std::vector<FeedItemArticlePtr>&) override {}
    void showArticle(const FeedItemArticlePtr& article) override { shown.push_back(article); }
    void openArticle(const FeedItemArticlePtr& article) override { opened.push_back(article); }
    std::vector<FeedItemArticlePtr> shown;
    std::vector<FeedItemArticlePtr> opened;
};

// The read marks the library announces, by subscription.
class StateLog : public FeedTreeObserver {
  public:
    // One entry per announcement, holding the subscriptions it names.
    void articleStatesDidChange(const std::vector<FeedItemPtr>& items) override {
        announced.push_back(items);
    }
    std::vector<std::vector<FeedItemPtr>> announced;
};

class ArticleListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        controller = std::make_unique<FeedsBrowserFeedArticlesViewController>(
            FeedsBrowserFeedArticlesViewController::Environment{
                library.feedsManager, library.savedArticlesManager, library.notificationCenter},
            responder);
        // Built before any rows exist, so every later model change is checked and a broken one
        // ends the test.
        tester = std::make_unique<QAbstractItemModelTester>(
            controller->tableModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Removed in TearDown because states is destroyed before library and must not stay
        // registered with it.
        library.feedsManager.addObserver(states);
    }
    void TearDown() override { library.feedsManager.removeObserver(states); }

    [[nodiscard]] QVariant cell(int row, int column, int role) const {
        const Model& model = *controller->tableModel();
        return model.data(model.index(row, column), role);
    }
    [[nodiscard]] bool unreadMark(int row) const {
        // The unread mark sits on the status column under its own role, while bold comes from the
        // name column's font.
        return cell(row, Model::statusColumn, Model::UnreadMarkRole).toBool();
    }
    [[nodiscard]] bool bold(int row) const {
        return cell(row, Model::nameColumn, Qt::FontRole).value<QFont>().bold();
    }
    void select(int row) { controller->articlesTableView()->selectRow(row); }

    Library library;
    RecordingResponder responder;
    StateLog states;
    std::unique_ptr<FeedsBrowserFeedArticlesViewController> controller;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(ArticleListTest, HomeAndEndSelectTheEndsReturnAndSpaceOpenTheSelectedArticle) {
    const auto item = makeItem("Item", {{"First"}, {"Middle"}, {"Last"}});
    library.feedsManager.setFeeds({item});
    controller->setFeedItemArticles(item->articles());
    QTableView* table = controller->articlesTableView();
    // Sends a key press with no modifiers straight to the table.
    const auto press = [&](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(table, &event);
    };
    const auto selected = [&] {
        const QModelIndexList rows = table->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.front().row() : -1;
    };
    select(1);
    // End selects the last row and shows it, Home the first; neither opens anything.
    press(Qt::Key_End);
    EXPECT_EQ(selected(), 2);
    EXPECT_EQ(responder.shown.back(), item->articles()[2]);
    press(Qt::Key_Home);
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(responder.shown.back(), item->articles()[0]);
    EXPECT_TRUE(responder.opened.empty());

    // Return, Enter and Space each open the selected row once, giving three opens of row 0.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
        press(key);
    EXPECT_EQ(responder.opened, std::vector<FeedItemArticlePtr>(3, item->articles()[0]));

    // Nothing selected: nothing opens, and the ends of an empty list are nowhere.
    controller->setFeedItemArticles({});
    // With no rows, Return opens nothing and End selects nothing, so the count stays 3.
    press(Qt::Key_Return);
    press(Qt::Key_End);
    EXPECT_EQ(responder.opened.size(), 3u);
    EXPECT_EQ(selected(), -1);
}

TEST_F(ArticleListTest, SelectionMarksUnreadArticlesReadAndAlwaysShowsThem) {
    const auto item = makeItem("Item", {{"Unread"}, {"Read", true}});
    library.feedsManager.setFeeds({item});
    const auto orphan = orphanArticle("Saved elsewhere");
    // The orphan belongs to no subscription in the library.
    controller->setFeedItemArticles({item->articles()[0], item->articles()[1], orphan});

    struct Case {
        const char* name;
        int row;
        bool marksRead; // through the library, which announces the subscription
    };
    const Case cases[] = {
        {"unread with its subscription", 0, true},
        {"already read: only shown", 1, false},
        // Nobody left to remember the read state: only shown.
        {"orphan saved article", 2, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        states.announced.clear();
        responder.shown.clear();
        QSignalSpy changed(controller->tableModel(), &QAbstractItemModel::dataChanged);
        // Selecting shows the article each time; only the unread article of a subscription is
        // marked read, and the library then announces that one subscription.
        select(row.row);
        ASSERT_EQ(responder.shown.size(), 1u);
        EXPECT_EQ(responder.shown.front(), controller->feedItemArticles()[size_t(row.row)]);
        if (row.marksRead) {
            EXPECT_EQ(states.announced, (std::vector<std::vector<FeedItemPtr>>{{item}}));
            EXPECT_FALSE(changed.isEmpty()) << "the row follows the announcement";
        } else {
            EXPECT_TRUE(states.announced.empty());
        }
        if (row.marksRead) {
            EXPECT_FALSE(unreadMark(row.row));
            EXPECT_FALSE(bold(row.row));
            // The item's state cache now holds 1 under the first article's key.
            EXPECT_EQ(item->articleStateCache().value(FeedItem::articleStateKey(*item->articles()[0])), 1);
        }
    }
    // The orphan's key is in no library: it keeps its mark.
    EXPECT_TRUE(unreadMark(2));

    // Clearing the selection changes nothing.
    responder.shown.clear();
    controller->articlesTableView()->clearSelection();
    EXPECT_TRUE(responder.shown.empty());
}

TEST_F(ArticleListTest, UnreadMarkFollowsTheLibraryCopyWithTheSameKey) {
    const auto item = makeItem("Item", {{"Kept", true}, {"Fresh"}});
    library.feedsManager.setFeeds({item});
    // Saved copies come back unread; the mark follows the live article instead.
    const auto savedCopy = orphanArticle("Kept");
    const auto gone = orphanArticle("Gone", true);
    // Row 0 is a saved copy of a read library article, row 2 a read article whose key the library
    // lacks.
    controller->setFeedItemArticles({savedCopy, item->articles()[1], gone});
    EXPECT_FALSE(unreadMark(0));
    EXPECT_TRUE(unreadMark(1));
    EXPECT_TRUE(unreadMark(2)) << "a key missing from the library shows unread";
    // Bold follows the row's own entry.
    EXPECT_TRUE(bold(0));
    // gone was made read, so its own entry is not bold although its mark shows unread.
    EXPECT_FALSE(bold(2));
    // The name column gives the title for both the tooltip and the display text.
    EXPECT_EQ(cell(1, Model::nameColumn, Qt::ToolTipRole).toString(), "Fresh");
    EXPECT_EQ(cell(1, Model::nameColumn, Qt::DisplayRole).toString(), "Fresh");

    // Marked elsewhere and announced: the mark goes.
    item->markArticle(*item->articles()[1], ArticleStateFilter::read);
    // Posting didUpdateFeed with the subscription as object makes the list read the new state.
    library.notificationCenter.post(didUpdateFeed, static_cast<const Feed*>(item.get()));
    EXPECT_FALSE(unreadMark(1));
}

TEST_F(ArticleListTest, MarksMadeElsewhereReachTheUnreadMarks) {
    // What the tray's Mark All as Read does: the whole library, announced once.
    const auto inGroup = makeItem("In group", {{"g1"}, {"g2"}});
    const auto other = makeItem("Other", {{"o1"}});
    library.feedsManager.setFeeds({makeGroup("Group", {inGroup}), other});
    controller->setFeedItemArticles(inGroup->articles());
    ASSERT_TRUE(unreadMark(0) && unreadMark(1)); // painted: the read map is made

    QSignalSpy changed(controller->tableModel(), &QAbstractItemModel::dataChanged);
    // Marks every subscription, including the one inside the group, and the listed rows are
    // reloaded.
    library.feedsManager.setArticlesState(ArticleStateFilter::read);
    EXPECT_FALSE(unreadMark(0));
    EXPECT_FALSE(unreadMark(1));
    EXPECT_FALSE(bold(0));
    EXPECT_FALSE(changed.isEmpty());

    // A mark of a subscription the list does not show leaves it alone.
    changed.clear();
    // Only other changes, and none of its articles is listed, so no row is reloaded.
    library.feedsManager.setArticlesState(ArticleStateFilter::unread, other);
    EXPECT_TRUE(changed.isEmpty());
}

TEST_F(ArticleListTest, UpdateForOneSubscriptionReloadsOnlyItsRows) {
    const auto a = makeItem("A", {{"a1"}, {"a2"}});
    const auto b = makeItem("B", {{"b1"}});
    library.feedsManager.setFeeds({a, b});
    controller->setFeedItemArticles({a->articles()[0], b->articles()[0], a->articles()[1]});

    // Posts with the given object and collects the row of each dataChanged, checking that each
    // signal spans one row.
    const auto reloadedRows = [&](const void* object) {
        QSignalSpy changed(controller->tableModel(), &QAbstractItemModel::dataChanged);
        library.notificationCenter.post(didUpdateFeed, object);
        std::vector<int> rows;
        for (const QList<QVariant>& signal : changed) {
            EXPECT_EQ(signal.at(0).toModelIndex().row(), signal.at(1).toModelIndex().row());
            rows.push_back(signal.at(0).toModelIndex().row());
        }
        return rows;
    };
    // Subscription a reloads its rows 0 and 2, b its row 1, and an article only its own row 2; an
    // empty group and null reload nothing.
    EXPECT_EQ(reloadedRows(static_cast<const Feed*>(a.get())), (std::vector<int>{0, 2}));
    EXPECT_EQ(reloadedRows(static_cast<const Feed*>(b.get())), (std::vector<int>{1}));
    EXPECT_EQ(reloadedRows(a->articles()[1].get()), (std::vector<int>{2}));
    const auto group = makeGroup("G", {});
    EXPECT_TRUE(reloadedRows(static_cast<const Feed*>(group.get())).empty());
    EXPECT_TRUE(reloadedRows(nullptr).empty());
}

TEST_F(ArticleListTest, KeepingTheSelectedArticleShowsTheSavedMarkAtOnce) {
    const auto item = makeItem("Item", {{"One", true}, {"Two", true}});
    library.feedsManager.setFeeds({item});
    controller->setFeedItemArticles(item->articles());
    // Both articles are read, so only the saved mark changes below.
    select(1);
    EXPECT_FALSE(cell(1, Model::nameColumn, Model::SavedRole).toBool());

    QSignalSpy changed(controller->tableModel(), &QAbstractItemModel::dataChanged);
    // The saved copy of Two matches row 1; posting the save notice sets the mark and adds an icon.
    library.savedArticlesManager.setSavedArticles({orphanArticle("Two")});
    library.notificationCenter.post(notificationnames::articlesDidSaveArticle);
    EXPECT_TRUE(cell(1, Model::nameColumn, Model::SavedRole).toBool());
    EXPECT_FALSE(cell(1, Model::nameColumn, Qt::DecorationRole).value<QIcon>().isNull());
    // Exactly one dataChanged, for the name cell of row 1.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex(), controller->tableModel()->index(1, Model::nameColumn));

    library.savedArticlesManager.setSavedArticles({});
    // Unsaving clears both the mark and the icon.
    library.notificationCenter.post(notificationnames::articlesDidUnsaveArticle);
    EXPECT_FALSE(cell(1, Model::nameColumn, Model::SavedRole).toBool());
    EXPECT_TRUE(cell(1, Model::nameColumn, Qt::DecorationRole).isNull());
}

TEST_F(ArticleListTest, SourceCellShowsTheIconTheGenericImageOrNothing) {
    const auto withIcon = makeItem("Icon", {{"i"}});
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Encodes an 8 by 8 red image as PNG, which becomes the subscription's image data.
    image.save(&buffer, "PNG");
    withIcon->setFeedImageData(png);
    const auto without = makeItem("Plain", {{"p"}});
    const auto broken = makeItem("Broken", {{"b"}});
    broken->setFeedImageData(QByteArray("not an image"));
    library.feedsManager.setFeeds({withIcon, without, broken});
    // The checks take the rows in feed order: icon, plain, broken.
    controller->setFeedItemArticles(library.feedsManager.articles(ArticleStateFilter::any));

    const auto icon = [&](int row) {
        return cell(row, Model::sourceColumn, Qt::DecorationRole).value<QIcon>();
    };
    // The icon drawn at 8 pixels keeps the red of its middle pixel.
    EXPECT_EQ(icon(0).pixmap(8).toImage().pixelColor(4, 4), QColor(Qt::red));
    // No image data still gives a generic icon.
    EXPECT_FALSE(icon(1).isNull());
    EXPECT_TRUE(icon(2).isNull()) << "undecodable bytes leave the cell empty";
}

TEST_F(ArticleListTest, ColumnsRowsAndSelectionFollowTheTable) {
    QTableView& table = *controller->articlesTableView();
    EXPECT_EQ(table.model()->rowCount(), 0);
    EXPECT_TRUE(table.isColumnHidden(Model::sourceColumn));
    // Collections show the source column and single-subscription lists hide it.
    controller->setIsCollection(true);
    EXPECT_TRUE(table.isColumnHidden(Model::sourceColumn)) << "only updateColumns applies it";
    controller->updateColumns();
    EXPECT_FALSE(table.isColumnHidden(Model::sourceColumn));
    controller->setIsCollection(false);
    controller->updateColumns();
    EXPECT_TRUE(table.isColumnHidden(Model::sourceColumn));

    const auto item = makeItem("Item", {{"a"}, {"b"}, {"c"}});
    library.feedsManager.setFeeds({item});
    controller->setFeedItemArticles(item->articles());
    EXPECT_EQ(table.model()->rowCount(), 3);
    // Each row is 32 pixels high and only one row can be selected.
    EXPECT_EQ(table.rowHeight(2), 32);
    EXPECT_EQ(table.selectionMode(), QAbstractItemView::SingleSelection);
    select(0);
    select(2);
    EXPECT_EQ(table.selectionModel()->selectedRows().size(), 1);
    // New rows start with no selection and show nothing new.
    responder.shown.clear();
    // Replacing the rows drops the selection without showing another article.
    controller->setFeedItemArticles({item->articles()[1]});
    EXPECT_TRUE(table.selectionModel()->selectedRows().isEmpty());
    EXPECT_TRUE(responder.shown.empty());
}

} // namespace

} // namespace browsertest
