// The feeds browser's sidebar over a large library: 500 subscriptions in 40 groups,
// 25,000 articles. Needs a QApplication: run these on their own
// (--benchmark_filter=Sidebar).
#include <QApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>

#include "browser/feeds/feedsbrowserfeedsviewcontroller.h"
#include "browser/feeds/feedsoutlineview.h"
#include "browser/feeds/feedsoutlineviewdatacontroller.h"
#include "countingallocator.h"
#include "guiapplication.h"
#include "model/collectionentitymanager.h"
#include "model/feedsmanager.h"
#include "model/inertfeedsession.h"
#include "model/preferences.h"
#include "model/savedarticlesmanager.h"
#include "platform/notificationcenter.h"
#include "platform/userdefaults.h"
#include "ui/uisyncdispatcher.h"
#include "model/notificationnames.h"

namespace {

// Subscriptions go to groups in turn (f % groupCount at the insertChild call), so groups 0 to 19
// get 13 subscriptions each and groups 20 to 39 get 12.
constexpr int groupCount = 40;
constexpr int subscriptionCount = 500;
// Multiplied by subscriptionCount, this gives the 25,000 articles reported in the "articles"
// counter.
constexpr int articlesPerFeed = 50;

// Every callback is empty, so selecting or showing anything in the sidebar costs nothing outside
// the sidebar itself.
class NullResponder : public FeedsBrowserResponder {
  public:
    void showFeed(const FeedPtr&) override {}
    void showCollectionArticles(const std::vector<FeedItemArticlePtr>&) override {}
    void showArticle(const FeedItemArticlePtr&) override {}
};

// Members are built in declaration order, and that order is required: defaults and saved take
// paths inside folder, and collections takes references to manager, saved, defaults and center,
// all declared above it.
struct Library {
    QTemporaryDir folder;
    platform::UserDefaults defaults{folder.filePath("bench.conf")};
    platform::NotificationCenter center;
    FeedsManager manager;
    SavedArticlesManager saved{folder.path()};
    CollectionEntityManager collections{manager, saved, defaults, &center};
    std::vector<FeedGroupPtr> groups;
    std::vector<FeedItemPtr> items;

    Library() {
        model::registerDefaultPreferences(defaults);
        std::vector<FeedPtr> top;
        for (int g = 0; g < groupCount; ++g) {
            // Only the groups go into top, so the manager's top level holds 40 groups and every
            // subscription sits one level below a group.
            groups.push_back(std::make_shared<FeedGroup>(QString("Group %1").arg(g)));
            top.push_back(groups.back());
        }
        for (int f = 0; f < subscriptionCount; ++f) {
            FeedItemPtr item =
                FeedItem::create(QString("Feed %1").arg(f), QUrl(QString("http://127.0.0.1/%1").arg(f)), 30,
                                 {}, {}, InertFeedSession::factory());
            std::vector<FeedItemArticlePtr> articles;
            for (int a = 0; a < articlesPerFeed; ++a) {
                auto entry = std::make_shared<VellumEntry>();
                entry->setTitle(QString("Article %1 of feed %2").arg(a).arg(f));
                // Every third article (a = 0, 3, …, 48) starts read, so each feed has 17 read and
                // 33 unread of its 50.
                entry->setState(a % 3 == 0 ? VellumEntry::State::read : VellumEntry::State::unread);
                articles.push_back(std::make_shared<FeedItemArticle>(entry, item));
            }
            item->setArticles(std::move(articles));
            groups[static_cast<size_t>(f % groupCount)]->insertChild(item, -1);
            items.push_back(item);
        }
        // The feeds reach the manager before updateCollections runs, so the collections are built
        // over the whole library.
        manager.appendFeeds(top);
        collections.updateCollections();
    }

    // The sidebar on screen with every group open.
    [[nodiscard]] std::unique_ptr<FeedsBrowserFeedsViewController> openSidebar(NullResponder& responder) {
        auto sidebar = std::make_unique<FeedsBrowserFeedsViewController>(
            FeedsBrowserFeedsViewController::Environment{
                manager, collections, defaults, center, [] {}, {}, {}},
            responder);
        FeedsOutlineView* view = sidebar->outlineView();
        // Giving the view a size, showing it and expanding every group makes all rows real before
        // the caller paints or reads them.
        view->resize(280, 800);
        view->show();
        view->expandAll();
        return sidebar;
    }
};

// Returns true only after marking the benchmark skipped, so callers must return at once without
// touching any widget.
bool skipsWithoutGui(benchmark::State& state) {
    if (ensureGuiApplication())
        return false;
    state.SkipWithError("needs a QApplication: run with --benchmark_filter=Sidebar");
    return true;
}

// Library and responder are declared before sidebar because sidebar's initializer uses both.
// Members are destroyed in reverse order, so the sidebar goes before the library it points into.
struct OpenSidebar {
    Library library;
    NullResponder responder;
    std::unique_ptr<FeedsBrowserFeedsViewController> sidebar = library.openSidebar(responder);
};

// Reads the count of every row, open or not, as painting each of them would.
int readEveryCount(const QAbstractItemModel& model) {
    int shown = 0;
    // The lambda has to call itself for child rows, so it is held in a std::function it can
    // capture by reference. Rows under collapsed groups are visited as well.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            // Adds 1 for each row whose counter text is not empty and 0 otherwise.
            shown += !index.data(FeedsOutlineViewDataController::CounterRole).toString().isEmpty();
            walk(index);
        }
    };
    // An invalid index stands for the model's root, so the walk starts at the top-level rows.
    walk({});
    return shown;
}

void BM_SidebarOpen(benchmark::State& state) {
    if (skipsWithoutGui(state))
        return;
    // The library is built once, outside the loop, so each pass times only building the sidebar,
    // painting it and reading its counts.
    Library library;
    NullResponder responder;
    double heldMiB = 0;
    for (auto _ : state) {
        countingallocator::start();
        auto sidebar = library.openSidebar(responder);
        // grab() renders the view into a pixmap, which forces a full paint of the visible rows.
        benchmark::DoNotOptimize(sidebar->outlineView()->grab());
        benchmark::DoNotOptimize(readEveryCount(sidebar->dataController()));
        // current() is read before stop(), while the sidebar is still alive, so held_MiB counts
        // what the open sidebar keeps. The sidebar is destroyed at the end of the pass, after
        // stop(), so its freeing is left out of both figures.
        heldMiB = double(countingallocator::current()) / (1024.0 * 1024.0);
        state.counters["peak_MiB"] = double(countingallocator::stop()) / (1024.0 * 1024.0);
    }
    state.counters["held_MiB"] = heldMiB;
    state.counters["articles"] = subscriptionCount * articlesPerFeed;
}
// Five fixed passes, since each one builds and paints a whole sidebar.
BENCHMARK(BM_SidebarOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SidebarRowRefresh(benchmark::State& state) {
    if (skipsWithoutGui(state))
        return;
    OpenSidebar open;
    Library& library = open.library;
    auto& sidebar = open.sidebar;
    // Every count is read once before the loop, so the timed passes start from a sidebar that has
    // already answered every row.
    readEveryCount(sidebar->dataController());
    // Item 250, which sits in group 250 % 40 = 10.
    const FeedItemPtr item = library.items[subscriptionCount / 2];
    const QModelIndex row = sidebar->dataController().indexForFeed(item);
    for (auto _ : state) {
        // What a finished parse posts, then the counts the redraw reads again.
        library.center.post(notificationnames::syncDidReceiveNewArticles, item.get());
        // Climbs from the feed's row through its group row and stops at the invalid root index, so
        // both rows are read on each pass.
        for (QModelIndex index = row; index.isValid(); index = index.parent())
            benchmark::DoNotOptimize(index.data(FeedsOutlineViewDataController::CounterRole));
        // Runs any events queued by the post inside the timed pass.
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SidebarRowRefresh)->Unit(benchmark::kMicrosecond);

void BM_SidebarDrop(benchmark::State& state) {
    if (skipsWithoutGui(state))
        return;
    OpenSidebar open;
    Library& library = open.library;
    auto& sidebar = open.sidebar;
    FeedsOutlineViewDataController& outline = sidebar->dataController();
    // The MIME data carries only the pasteboard type, with an empty payload. The feeds being moved
    // are set separately through setDraggedFeeds.
    QMimeData marker;
    marker.setData(FeedsOutlineViewDataController::pasteboardType, QByteArray());
    size_t next = 0;
    for (auto _ : state) {
        // Each subscription in turn goes on to the next group, onto its row.
        const FeedItemPtr& item = library.items[next % library.items.size()];
        const FeedGroupPtr& target = library.groups[(next + 1) % library.groups.size()];
        ++next;
        outline.setDraggedFeeds({item});
        benchmark::DoNotOptimize(
            outline.dropMimeData(&marker, Qt::MoveAction, -1, 0, outline.indexForFeed(target)));
        // Clears the dragged list after each drop, so the next pass starts with only its own item.
        outline.setDraggedFeeds({});
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SidebarDrop)->Unit(benchmark::kMicrosecond);

} // namespace
