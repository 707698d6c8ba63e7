/*
 * Tests the feeds browser window controller in two set-ups. In the first, an Environment's factory
 * callbacks create recording panes that write every call to one shared log, and the fixture keeps
 * raw pointers to those panes. Tests then check which pane calls happen and in what order, along
 * with the title, the selected feed and the remove button. In the second, makeFeedsBrowser builds
 * the window with the real sidebar and article list, so the tests can follow library changes,
 * parses, saved articles and read state through to the screen. Both use a Library in a temporary
 * folder, so saved preferences such as window geometry stay within one test.
 */
#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

#include "browser/articles/feedsbrowserfeedarticlesviewcontroller.h"
#include "browser/feeds/feedsbrowserfactory.h"
#include "browser/feeds/feedsbrowserfeedsviewcontroller.h"
#include "browser/feeds/feedsbrowsersplitviewcontroller.h"
#include "browser/feeds/feedsoutlineview.h"
#include "browser/feeds/feedsoutlineviewdatacontroller.h"
#include "browser/feeds/feedsbrowserwindowcontroller.h"
#include "browser/feeds/removefeedtoolbaritem.h"
#include "VellumParser/vellumfeed.h"
#include "browsertestlibrary.h"
#include "feeds/recordingpanes.h"
#include "model/collectionentitymanager.h"
#include "model/preferencekeys.h"

// In the helpers' namespace rather than using it: a file compiled in one batch with
// this one has helpers of the same names.
namespace browsertest {

namespace {

// The notification name both fixtures post to announce a newly added feed; the posted object is
// the feed's raw pointer.
const QString didAddFeed = QStringLiteral("NewFeedWindowControllerDidAddFeed");

// Each test gets a fresh window from SetUp. Calling makeWindow again builds a second window over
// the same library, log and preferences.
class FeedsBrowserWindowTest : public ::testing::Test {
  protected:
    // Each pane factory stores a raw pointer to the pane it creates and then hands ownership to
    // the window. The pointers are therefore valid only while that window lives, and building a
    // new window repoints them.
    std::unique_ptr<FeedsBrowserWindowController> makeWindow() {
        FeedsBrowserWindowController::Environment environment{
            library.feedsManager,
            library.defaults,
            library.notificationCenter,
            [this](FeedsBrowserWindowController::AddMenuItem item) { addItems.push_back(item); },
            [this](FeedsBrowserResponder&) {
                auto pane = std::make_unique<RecordingSidebar>(log);
                sidebar = pane.get();
                return pane;
            },
            [this](FeedsBrowserResponder&) {
                auto pane = std::make_unique<RecordingArticleList>(log);
                list = pane.get();
                return pane;
            },
            [this](FeedsBrowserResponder&) {
                auto pane = std::make_unique<RecordingArticlePane>(log);
                articlePane = pane.get();
                return pane;
            },
        };
        return std::make_unique<FeedsBrowserWindowController>(std::move(environment));
    }

    void SetUp() override { window = makeWindow(); }

    // Reads the remove control's state through its action, the same object the tests trigger.
    [[nodiscard]] bool removeEnabled() const { return window->removeFeedToolbarItem().action().isEnabled(); }

    Library library;
    // One log shared by all three panes, so a test can check the order of calls across panes, for
    // example the list reload coming before the pane is cleared.
    QStringList log;
    // Records, in order, each add-menu item the window asks the application to perform.
    std::vector<FeedsBrowserWindowController::AddMenuItem> addItems;
    RecordingSidebar* sidebar = nullptr;
    RecordingArticleList* list = nullptr;
    RecordingArticlePane* articlePane = nullptr;
    // Declared last so it is destroyed first, while the library and the log its panes write to
    // still exist.
    std::unique_ptr<FeedsBrowserWindowController> window;
};

// Search runs over every subscription in library order and treats the query as literal text. Case,
// accents, ligatures and sharp s are folded on both sides. While a query is present, the sidebar
// is hidden, the pane is cleared and the list is reloaded without a column update. The shown feed,
// the title and the remove button stay as they were before the search.
TEST_F(FeedsBrowserWindowTest, SearchFoldsCaseAccentsAndLigaturesAndNeverReadsAPattern) {
    const auto news = makeItem("News", {{"Café opens"},
                                        {"ÉCOLE reform"},
                                        {"The ﬁnal word"},
                                        {"Straße closed"},
                                        {"Price (.*) rises"},
                                        {"Nothing here"}});
    const auto other = makeItem("Other", {{"cafe society"}, {"Hotel Ecole"}});
    library.feedsManager.setFeeds({news, other});
    window->showFeed(other);
    // The list as it was before searching, compared against the list once the query is cleared.
    const QStringList beforeSearch = list->titles();

    struct Case {
        const char* text;
        QStringList titles;
    };
    const Case cases[] = {
        // Case and accents either way round; results in library order.
        {"cafe", {"Café opens", "cafe society"}},
        {"CAFÉ", {"Café opens", "cafe society"}},
        {"éco", {"ÉCOLE reform", "Hotel Ecole"}},
        {"e\u0301COLE", {"ÉCOLE reform", "Hotel Ecole"}},
        // A ligature matches its letters and the letters it.
        {"final", {"The ﬁnal word"}},
        {"ﬁn", {"The ﬁnal word"}},
        // "ß" and "ss" are one.
        {"strasse", {"Straße closed"}},
        {"STRAẞE", {"Straße closed"}},
        // Pattern characters are only text.
        {"(.*)", {"Price (.*) rises"}},
        {".*", {"Price (.*) rises"}},
        {"absent", {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        // The log is cleared for each case, so its first two entries and its last one belong to
        // this query alone.
        log.clear();
        window->searchField().setText(QString::fromUtf8(row.text));
        EXPECT_EQ(list->titles(), row.titles);
        EXPECT_TRUE(sidebar->view()->isHidden());
        EXPECT_EQ(log.mid(0, 2), QStringList({"pane.setArticle none", "pane.articleDidSet"}));
        EXPECT_EQ(log.last(), "list.reloadData");
        // Neither the columns, the remove button, the shown feed nor the title change.
        EXPECT_FALSE(log.contains("list.updateColumns"));
        EXPECT_TRUE(removeEnabled());
        EXPECT_EQ(window->selectedFeed(), other);
        EXPECT_EQ(window->windowTitle(), "Other");
    }

    // Clearing lists the feed selected in the sidebar again...
    window->searchField().clear();
    EXPECT_FALSE(sidebar->view()->isHidden());
    EXPECT_EQ(list->titles(), beforeSearch);

    // ...under its title, whichever article was chosen among the results.
    window->searchField().setText("cafe");
    // The second article picked comes from News, not the shown Other, so the title check after
    // clearing cannot pass merely by keeping the last article's title.
    window->showArticle(other->articles().front());
    window->searchField().setText("Caf");
    window->showArticle(news->articles().front());
    window->searchField().clear();
    EXPECT_EQ(window->windowTitle(), "Other");

    // ...and nothing while a collection (no feed) is selected there.
    window->showCollectionArticles({news->articles().front()});
    // showCollectionArticles alone keeps the window's shown feed, as the next test checks, so the
    // sidebar's selection is cleared too. Clearing the search then finds no feed to list.
    sidebar->setSelectedFeed(nullptr);
    window->searchField().setText("x");
    window->searchField().clear();
    EXPECT_TRUE(list->titles().isEmpty());
}

// Each kind of shown feed sets the list's source column and row count. The group shows one row
// because its only member has one article. All three keep the remove button enabled and set the
// title to the feed's name.
TEST_F(FeedsBrowserWindowTest, ShownKindSetsSourceColumnAndRemoveButton) {
    const auto item = makeItem("Item", {{"a"}, {"b"}});
    const auto inGroup = makeItem("Inner", {{"c"}});
    const auto group = makeGroup("Group", {inGroup});
    const auto separator = std::make_shared<FeedSeparator>();
    library.feedsManager.setFeeds({item, group, separator});

    struct Case {
        const char* name;
        FeedPtr feed;
        bool isCollection;
        qsizetype rows;
    };
    const Case cases[] = {
        {"group lists its members' articles", group, true, 1},
        {"subscription", item, false, 2},
        {"separator lists nothing", separator, false, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The first logged call is left out of the order check, and everything after it must match
        // exactly.
        log.clear();
        window->showFeed(row.feed);
        EXPECT_EQ(list->isCollection(), row.isCollection);
        EXPECT_EQ(qsizetype(list->feedItemArticles().size()), row.rows);
        EXPECT_TRUE(removeEnabled());
        EXPECT_EQ(window->selectedFeed(), row.feed);
        EXPECT_EQ(sidebar->selectedFeed(), row.feed);
        EXPECT_EQ(window->windowTitle(), row.feed->name());
        // The list is told in the order it needs: columns before rows, then the pane empties.
        EXPECT_EQ(log.mid(1), QStringList({QStringLiteral("list.setIsCollection %1").arg(row.isCollection),
                                           "list.updateColumns",
                                           QStringLiteral("list.setFeedItemArticles %1").arg(row.rows),
                                           "list.reloadData", "pane.setArticle none", "pane.articleDidSet"}));
    }

    // A collection turns the column on and the remove button off, and keeps the shown feed.
    window->showCollectionArticles(item->articles());
    EXPECT_TRUE(list->isCollection());
    EXPECT_EQ(list->titles(), QStringList({"a", "b"}));
    EXPECT_FALSE(removeEnabled());
    EXPECT_EQ(window->selectedFeed(), separator);
    // With a collection shown, the title falls back to the window's default name.
    EXPECT_EQ(window->windowTitle(), "Feeds Browser");
}

// A null feed makes no pane call and resets only the title; the previous feed stays selected and
// removable.
TEST_F(FeedsBrowserWindowTest, ShowFeedWithNothingChangesOnlyTheTitle) {
    const auto item = makeItem("Item", {{"a"}});
    library.feedsManager.setFeeds({item});
    window->showFeed(item);
    log.clear();
    window->showFeed(nullptr);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(window->windowTitle(), "Feeds Browser");
    EXPECT_EQ(window->selectedFeed(), item);
    EXPECT_TRUE(removeEnabled());
}

// Showing an article fills the pane, then asks the sidebar to reload the shown subscription's row,
// and the title becomes the article's title. With a group shown, no reload is logged, and a null
// article clears the pane and resets the title to the default.
TEST_F(FeedsBrowserWindowTest, ShowArticleFillsThePaneAndRefreshesTheShownSubscription) {
    const auto item = makeItem("Item", {{"First"}});
    const auto group = makeGroup("Group", {makeItem("Inner", {{"Inner one"}})});
    library.feedsManager.setFeeds({item, group});

    window->showFeed(item);
    log.clear();
    window->showArticle(item->articles().front());
    EXPECT_EQ(log,
              QStringList({"pane.setArticle First", "pane.articleDidSet", "sidebar.reloadFeedItems Item"}));
    EXPECT_EQ(window->windowTitle(), "First");

    // A group's row is not a subscription's: nothing to refresh.
    window->showFeed(group);
    log.clear();
    window->showArticle(nullptr);
    EXPECT_EQ(log, QStringList({"pane.setArticle none", "pane.articleDidSet"}));
    EXPECT_EQ(window->windowTitle(), "Feeds Browser");
}

// openArticle skips setting the pane when the pane already shows that article. For a different
// article, it sets and announces the pane first and then opens it, so the browser opens what the
// pane shows.
TEST_F(FeedsBrowserWindowTest, OpeningAnArticleShowsItFirstWhenThePaneShowsAnother) {
    const auto item = makeItem("Item", {{"First"}, {"Second"}});
    library.feedsManager.setFeeds({item});
    window->showArticle(item->articles()[0]);
    log.clear();
    window->openArticle(item->articles()[0]);
    EXPECT_EQ(log, QStringList({"pane.openArticleInWebBrowser"}));
    log.clear();
    window->openArticle(item->articles()[1]);
    EXPECT_EQ(log,
              QStringList({"pane.setArticle Second", "pane.articleDidSet", "pane.openArticleInWebBrowser"}));
}

// showWindow must fit the window inside the screen's available area, both at its first size and at
// an oversized size kept from elsewhere.
TEST_F(FeedsBrowserWindowTest, TheWindowOpensWithinTheAvailableScreen) {
    // The test screen is smaller than the window's first size, as a 1280-pixel
    // screen is at a scale factor of 2.
    const QRect available = window->screen()->availableGeometry();
    // Checks the starting condition: on a wider screen the first size might already fit, and the
    // test would then show nothing.
    ASSERT_LT(available.width(), 1200);
    window->showWindow();
    EXPECT_TRUE(available.contains(window->frameGeometry()));
    EXPECT_LE(window->height() + FeedsBrowserWindowController::frameAllowance.height(), available.height());
    window->hide();

    // A size kept from a larger screen is fitted too.
    window->resize(2400, 1600);
    window->showWindow();
    EXPECT_TRUE(available.contains(window->frameGeometry()));
    window->hide();
}

// Only the toolbar's direct children that are buttons or line edits are checked. Each must have a
// tooltip and an accessible name, and the count must be exactly three, so a control that
// disappears also fails the test.
TEST_F(FeedsBrowserWindowTest, EveryToolbarControlHasATooltipAndAnAccessibleName) {
    const QList<QWidget*> controls =
        window->findChild<QToolBar*>()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    int named = 0;
    for (QWidget* control : controls) {
        if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QLineEdit*>(control))
            continue;
        // The bar's own extension button shows only when the bar is too narrow.
        if (control->objectName() == QLatin1String("qt_toolbar_ext_button"))
            continue;
        SCOPED_TRACE(control->metaObject()->className());
        EXPECT_FALSE(control->toolTip().isEmpty());
        // Asks Qt's accessibility layer, so a name it derives from the control counts as well as
        // an explicitly set accessibleName.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_TRUE(accessible);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty());
        ++named;
    }
    EXPECT_EQ(named, 3) << "Add, remove, search";
}

// With nothing shown, both the remove button and deleteSelectedFeed do nothing. With a feed shown,
// the button only asks the sidebar to confirm removing that feed, the same path Delete takes.
TEST_F(FeedsBrowserWindowTest, RemoveButtonAsksAboutTheShownFeedAsDeleteDoes) {
    const auto item = makeItem("Item");
    library.feedsManager.setFeeds({item});
    window->removeFeedToolbarItem().action().trigger();
    EXPECT_TRUE(log.isEmpty()) << "disabled with nothing shown";
    window->deleteSelectedFeed();
    EXPECT_TRUE(log.isEmpty());

    window->showFeed(item);
    log.clear();
    window->removeFeedToolbarItem().action().trigger();
    EXPECT_EQ(log, QStringList({"sidebar.confirmRemoval Item"}));
}

// A didAddFeed notification selects the posted feed in both the window and the sidebar, whether
// the feed is at top level or nested. A separator, an object that is not in the library and a null
// object change nothing.
TEST_F(FeedsBrowserWindowTest, AnnouncedNewFeedIsShownUnlessItIsASeparatorOrUnknown) {
    const auto item = makeItem("Item", {{"a"}});
    library.feedsManager.setFeeds({item});

    // As the group sheet does: into the library first, then the announcement.
    const auto group = makeGroup("New group", {});
    // The group is inserted before the notification is posted, so the window can find it in the
    // library when the notification arrives.
    library.feedsManager.insertFeed(group, -1, nullptr);
    library.notificationCenter.post(didAddFeed, group.get());
    EXPECT_EQ(window->selectedFeed(), group);
    EXPECT_EQ(sidebar->selectedFeed(), group);
    EXPECT_EQ(window->windowTitle(), "New group");

    // Inside a group too.
    const auto nested = makeItem("Nested", {{"n"}});
    library.feedsManager.insertFeed(nested, 0, group);
    library.notificationCenter.post(didAddFeed, nested.get());
    EXPECT_EQ(window->selectedFeed(), nested);
    EXPECT_EQ(list->titles(), QStringList({"n"}));

    log.clear();
    const auto separator = std::make_shared<FeedSeparator>();
    library.feedsManager.insertFeed(separator, -1, nullptr);
    library.notificationCenter.post(didAddFeed, separator.get());
    // An object that is no library entry is never read.
    int notAFeed = 0;
    library.notificationCenter.post(didAddFeed, &notAFeed);
    // A null object is ignored in the same way, leaving the log empty and the nested feed
    // selected.
    library.notificationCenter.post(didAddFeed, nullptr);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(window->selectedFeed(), nested);
}

// The add button pops up its menu on press. Each non-separator action forwards one AddMenuItem to
// the application callback, in menu order.
TEST_F(FeedsBrowserWindowTest, AddMenuRunsOneApplicationActionPerItem) {
    QMenu* menu = window->feedPopUpButton().menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(window->feedPopUpButton().popupMode(), QToolButton::InstantPopup);
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("---") : action->text());
    EXPECT_EQ(texts, QStringList({"Add Feed", "Add Group", "Add Separator", "---", "Import Feeds...",
                                  "Export Feeds..."}));

    using Item = FeedsBrowserWindowController::AddMenuItem;
    // The separator action is triggered too, and the exact list of five recorded items shows that
    // it adds nothing.
    for (QAction* action : menu->actions())
        action->trigger();
    EXPECT_EQ(addItems, (std::vector<Item>{Item::newFeed, Item::newGroup, Item::newSeparator,
                                           Item::importOPML, Item::exportOPML}));
}

// Neither split view lets a pane collapse. The three pane views are the ones the factories made.
// The window size and sidebar width saved on close are restored by a new window built over the
// same preferences.
TEST_F(FeedsBrowserWindowTest, PanesCannotCollapseAndTheGeometryOutlivesTheWindow) {
    FeedsBrowserSplitViewController& split = window->splitViewController();
    EXPECT_FALSE(split.childrenCollapsible());
    EXPECT_FALSE(split.articlesSplitView()->childrenCollapsible());
    EXPECT_EQ(split.feedsView(), sidebar->view());
    EXPECT_EQ(split.feedArticlesView(), list->view());
    EXPECT_EQ(split.articleView(), articlePane->view());

    window->show();
    window->resize(700, 480);
    split.setSizes({300, 400});
    window->close();
    // The sizes are read back instead of being assumed to be 300 and 400, because the splitter can
    // adjust the sizes setSizes asked for.
    const QList<int> sidebarWidth = split.sizes();

    // Replacing window destroys the first window and repoints the pane pointers at the new
    // window's panes.
    window = makeWindow();
    window->show();
    EXPECT_EQ(window->size(), QSize(700, 480));
    EXPECT_EQ(window->splitViewController().sizes().first(), sidebarWidth.first());
    window->close();
}

// Before the window is shown, setSelectedFeed logs no pane call. showWindow then passes the feed
// to the sidebar, and only that call is recorded.
TEST_F(FeedsBrowserWindowTest, ShowWindowSelectsTheFeedTheApplicationSet) {
    const auto item = makeItem("Item");
    library.feedsManager.setFeeds({item});
    window->setSelectedFeed(item);
    window->showWindow();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(log, QStringList({"sidebar.setSelectedFeed Item"}));
    EXPECT_EQ(window->windowTitle(), "Feeds Browser");
    window->close();
}

} // namespace

namespace {

// The window with its real sidebar and list, as the registry makes it.
class FeedsBrowserAssemblyTest : public ::testing::Test {
  protected:
    // The constructor body runs after every member, item included, has been initialized, so item
    // can be placed in the library before the browser is built. The pane pointers come from
    // dynamic_cast and are null if other pane kinds are made, which each test asserts first.
    FeedsBrowserAssemblyTest() {
        library.feedsManager.setFeeds({makeGroup("Group", {item})});
        window = makeFeedsBrowser({library.feedsManager,
                                   library.savedArticlesManager,
                                   collections,
                                   library.defaults,
                                   library.notificationCenter,
                                   {},
                                   [] {},
                                   {},
                                   {}});
        sidebar = dynamic_cast<FeedsBrowserFeedsViewController*>(&window->feedsViewController());
        list = dynamic_cast<FeedsBrowserFeedArticlesViewController*>(&window->feedArticlesViewController());
        window->show();
    }
    // The destructor body runs before the members are destroyed, so the window closes while its
    // library is still alive.
    ~FeedsBrowserAssemblyTest() override { window->close(); }

    // Reads a row's counter as text straight from the real sidebar's model.
    [[nodiscard]] QString counter(const FeedPtr& feed) const {
        FeedsOutlineViewDataController& outline = sidebar->dataController();
        return outline.data(outline.indexForFeed(feed), FeedsOutlineViewDataController::CounterRole)
            .toString();
    }

    Library library;
    // The collections are built over the same library, preferences and notification centre that
    // the window uses.
    CollectionEntityManager collections{library.feedsManager, library.savedArticlesManager, library.defaults,
                                        &library.notificationCenter};
    FeedItemPtr item = makeItem("Item", {{"One"}, {"Two"}});
    // Declared after the library and the collections, so it is destroyed before them.
    std::unique_ptr<FeedsBrowserWindowController> window;
    FeedsBrowserFeedsViewController* sidebar = nullptr;
    FeedsBrowserFeedArticlesViewController* list = nullptr;
};

// With the real sidebar, the new group must already have a row when the window acts on the
// notification. The outline's current index and its selection both land on that row.
TEST_F(FeedsBrowserAssemblyTest, AnnouncedGroupGetsItsRowBeforeTheWindowSelectsIt) {
    ASSERT_TRUE(sidebar && list);
    const auto group = makeGroup("Added", {});
    library.feedsManager.insertFeed(group, -1, nullptr);
    library.notificationCenter.post(didAddFeed, group.get());
    EXPECT_EQ(sidebar->selectedFeed(), group);
    EXPECT_EQ(window->selectedFeed(), group);
    const QModelIndex current = sidebar->outlineView()->currentIndex();
    EXPECT_EQ(current, sidebar->dataController().indexForFeed(group));
    EXPECT_TRUE(sidebar->outlineView()->selectionModel()->isSelected(current));
    EXPECT_EQ(window->windowTitle(), "Added");
}

// New articles parsed for the shown feed, whether it is shown directly or through its group,
// appear at the top of the list, and the selection follows the article being read. Row 1 ('Two')
// becomes row 2 once 'Fresh' comes first.
TEST_F(FeedsBrowserAssemblyTest, TheOpenListShowsNewArticlesOfItsFeedAndKeepsTheSelection) {
    ASSERT_TRUE(sidebar && list);
    // A subscription whose next parse brings a new article before the two it had.
    auto parsed = std::make_shared<VellumFeed>(VellumFeedKind::rss);
    const FeedItemPtr live =
        FeedItem::create("Live", QUrl("http://127.0.0.1/live"), 30, {}, {}, [parsed](const QUrl& url) {
            return std::make_shared<InertFeedSession>(url, parsed);
        });
    std::vector<VellumEntryPtr> entries;
    for (const char* title : {"Fresh", "One", "Two"}) {
        auto entry = std::make_shared<VellumEntry>();
        entry->setTitle(title);
        entry->setIdentifier(title);
        entries.push_back(entry);
    }
    parsed->setEntries({entries[1], entries[2]});
    const auto group = makeGroup("Mine", {});
    library.feedsManager.insertFeed(group, -1, nullptr);
    library.feedsManager.insertFeed(live, -1, group);
    live->handleFinishedParsing();
    const auto otherParsed = makeItem("Elsewhere", {{"x"}});
    library.feedsManager.insertFeed(otherParsed, -1, nullptr);

    struct Case {
        const char* what;
        FeedPtr shown;
    };
    for (const Case& row : {Case{"the feed", live}, Case{"its group", group}}) {
        SCOPED_TRACE(row.what);
        // Each case first resets the entries to the two old ones, so the second case also starts
        // from two rows.
        parsed->setEntries({entries[1], entries[2]});
        live->handleFinishedParsing();
        sidebar->setSelectedFeed(row.shown);
        ASSERT_EQ(list->feedItemArticles().size(), 2u);
        // Selecting row 1 opens 'Two', which the title confirms before the new parse.
        list->articlesTableView()->selectRow(1);
        ASSERT_EQ(window->windowTitle(), "Two");

        parsed->setEntries(entries);
        live->handleFinishedParsing();
        ASSERT_EQ(list->feedItemArticles().size(), 3u);
        EXPECT_EQ(list->feedItemArticles().front()->entry()->title(), "Fresh");
        const QModelIndexList selected = list->articlesTableView()->selectionModel()->selectedRows();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.front().row(), 2) << "the article read stays selected";
        EXPECT_EQ(window->windowTitle(), "Two");
    }

    // Another subscription's parse leaves the list as it is.
    const auto before = list->feedItemArticles();
    otherParsed->handleFinishedParsing();
    EXPECT_EQ(list->feedItemArticles(), before);
}

// Until a parse supplies a title, a subscription with no name is shown by its URL's host in both
// the sidebar row and the window title. Once the parsed title arrives, both update without
// reselecting the feed.
TEST_F(FeedsBrowserAssemblyTest, ANamelessSubscriptionIsShownByItsHostUntilItsTitleIsKnown) {
    ASSERT_TRUE(sidebar && list);
    auto parsed = std::make_shared<VellumFeed>(VellumFeedKind::rss);
    const FeedItemPtr nameless =
        FeedItem::create({}, QUrl("http://news.example/feed"), 30, {}, {}, [parsed](const QUrl& url) {
            return std::make_shared<InertFeedSession>(url, parsed);
        });
    library.feedsManager.insertFeed(nameless, -1, nullptr);
    sidebar->setSelectedFeed(nameless);
    const auto shownName = [&] {
        FeedsOutlineViewDataController& outline = sidebar->dataController();
        return outline.data(outline.indexForFeed(nameless), Qt::DisplayRole).toString();
    };
    EXPECT_EQ(shownName(), "news.example");
    EXPECT_EQ(window->windowTitle(), "news.example");

    parsed->setTitle("Alpha News");
    nameless->handleFinishedParsing();
    EXPECT_EQ(shownName(), "Alpha News");
    EXPECT_EQ(window->windowTitle(), "Alpha News");
}

// However the shown item leaves the library, no list row may still belong to it and the pane must
// empty. The title falls back to 'Group' when a feed selection loses the item and the group
// remains, and to the default title otherwise.
TEST_F(FeedsBrowserAssemblyTest, ARemovedSubscriptionLeavesTheListThePaneAndTheTitle) {
    ASSERT_TRUE(sidebar && list);
    // "Item" (in "Group") is shown in some way, one of its articles open, when it leaves the library.
    struct Case {
        const char* what;
        std::function<void()> show;
        std::function<void()> remove;
        QString title;
    };
    const auto showItem = [this] { sidebar->setSelectedFeed(item); };
    const auto deleteItem = [this] { library.feedsManager.deleteFeed(item, item->parent()); };
    // The default title text, expected in the cases where no feed takes over the window.
    const auto windowTitle = FeedsBrowserWindowController::windowTitleText();
    const Case cases[] = {
        {"the shown subscription is deleted", showItem, deleteItem, "Group"},
        {"its group is deleted", showItem,
         [this] { library.feedsManager.deleteFeed(item->parent(), nullptr); }, windowTitle},
        {"the shown group loses it", [this] { sidebar->setSelectedFeed(item->parent()); }, deleteItem,
         "Group"},
        {"a collection shows it",
         [this] { window->showCollectionArticles(library.feedsManager.articles(ArticleStateFilter::any)); },
         deleteItem, windowTitle},
        {"an import replaces the library", showItem,
         [this] { library.feedsManager.importFeeds({makeItem("New", {{"n"}})}, true); }, windowTitle},
        {"the library is read anew", showItem,
         [this] { library.feedsManager.setFeeds({makeItem("New", {{"n"}})}); }, windowTitle},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        // Each case rebuilds item and the library because the previous case removed them. The
        // lambdas capture this and read item when called, so they act on the new item.
        item = makeItem("Item", {{"One"}, {"Two"}});
        library.feedsManager.setFeeds({makeGroup("Group", {item}), makeItem("Other", {{"Three"}})});
        row.show();
        ASSERT_FALSE(list->feedItemArticles().empty());
        list->articlesTableView()->selectRow(0);
        // Selecting row 0 opens one of item's articles, so the empty pane afterwards comes from
        // the removal.
        ASSERT_EQ(window->articleViewController().article()->feedItem(), item);

        row.remove();
        for (const FeedItemArticlePtr& article : list->feedItemArticles())
            EXPECT_NE(article->feedItem(), item) << article->entry()->title().toStdString();
        EXPECT_EQ(window->articleViewController().article(), nullptr);
        EXPECT_NE(window->selectedFeed(), item);
        EXPECT_EQ(window->windowTitle(), row.title);
    }
}

// The saved collection lists the article handed to the saved-articles manager. Deleting the
// subscription or its group, importing over the library, or reading the library anew must leave
// that list, the open article and its title 'Two' as they were.
TEST_F(FeedsBrowserAssemblyTest, SavedArticlesStayListedWhenTheirSubscriptionLeaves) {
    ASSERT_TRUE(sidebar && list);
    library.defaults.setValue(preferencekeys::showSavedArticlesCollectionInFeedsBrowser, true);
    // Scans the collections group for the row whose kind is saved and selects it as a click would;
    // if more than one row matches, the last one wins.
    const auto selectSaved = [this] {
        FeedsOutlineViewDataController& outline = sidebar->dataController();
        const QModelIndex group =
            outline.collectionGroupIndex(FeedsOutlineViewDataController::CollectionGroupKind::collections);
        for (int row = 0; row < outline.rowCount(group); ++row) {
            const QModelIndex index = outline.index(row, 0, group);
            if (outline.collectionKindAt(index) == FeedsOutlineViewDataController::CollectionItemKind::saved)
                sidebar->outlineView()->selectionModel()->setCurrentIndex(
                    index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    };
    struct Case {
        const char* what;
        std::function<void()> remove;
    };
    const Case cases[] = {
        {"the subscription is deleted", [this] { library.feedsManager.deleteFeed(item, item->parent()); }},
        {"its group is deleted", [this] { library.feedsManager.deleteFeed(item->parent(), nullptr); }},
        {"an import replaces the library",
         [this] { library.feedsManager.importFeeds({makeItem("New", {{"n"}})}, true); }},
        {"the library is read anew", [this] { library.feedsManager.setFeeds({makeItem("New", {{"n"}})}); }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        item = makeItem("Item", {{"One"}, {"Two"}});
        library.feedsManager.setFeeds({makeGroup("Group", {item}), makeItem("Other", {{"Three"}})});
        // The second article, 'Two', is the one saved, so the title check after removal tells it
        // apart from 'One'.
        const FeedItemArticlePtr saved = item->articles().at(1);
        library.savedArticlesManager.setSavedArticles({saved});
        // Saving, rebuilding the collections and reloading the outline happen in this order, so
        // the saved row exists and lists the article by the time it is selected.
        collections.updateCollections();
        sidebar->dataController().reloadOutline();
        selectSaved();
        ASSERT_EQ(list->feedItemArticles(), std::vector<FeedItemArticlePtr>{saved});
        list->articlesTableView()->selectRow(0);
        ASSERT_EQ(window->articleViewController().article(), saved);

        row.remove();
        EXPECT_EQ(list->feedItemArticles(), std::vector<FeedItemArticlePtr>{saved});
        EXPECT_EQ(window->articleViewController().article(), saved);
        EXPECT_EQ(window->windowTitle(), "Two");
    }
}

// Selecting an article in the list lowers the sidebar counter for its subscription at once, from 2
// to 1, and the title follows the selected article.
TEST_F(FeedsBrowserAssemblyTest, ReadingAnArticleInTheListLowersTheSidebarCount) {
    ASSERT_TRUE(sidebar && list);
    window->showFeed(item);
    EXPECT_EQ(list->feedItemArticles().size(), 2u);
    EXPECT_EQ(counter(item), "2");
    list->articlesTableView()->selectRow(1);
    EXPECT_EQ(window->windowTitle(), "Two");
    EXPECT_EQ(counter(item), "1");
}

} // namespace

} // namespace browsertest
