// newsdrop-ui sidebar: the feeds browser's sidebar alone over a library folder.
#include <QMimeData>
#include <QTreeView>
#include <cstdio>
#include <functional>

#include "browser/feeds/feedsbrowserfeedsviewcontroller.h"
#include "browser/feeds/feedsoutlineview.h"
#include "browser/feeds/feedsoutlineviewdatacontroller.h"
#include "model/collectionentitymanager.h"
#include "model/feedsmanager.h"
#include "model/preferences.h"
#include "platform/notificationcenter.h"
#include "platform/userdefaults.h"
#include "loadedlibrary.h"
#include "sidebartext.h"
#include "uicommand.h"

namespace {

// Stands in for the feeds browser. Feed and collection requests from the sidebar are printed so a
// run shows what was asked for; article requests are ignored.
class PrintingResponder : public FeedsBrowserResponder {
  public:
    void showFeed(const FeedPtr& feed) override {
        std::printf("showFeed %s\n", feed ? qPrintable(feed->name()) : "(none)");
    }
    void showCollectionArticles(const std::vector<FeedItemArticlePtr>& articles) override {
        std::printf("showCollectionArticles %zu\n", articles.size());
    }
    void showArticle(const FeedItemArticlePtr&) override {}
};

// All options are removed first, so they may come in any order; exactly LIBDIR must remain. A
// drag, if given, happens before the selection, so the selection and the printed rows reflect the
// tree after the move.
int run(const QStringList& given) {
    QStringList arguments = given;
    const QString select = takeOption(arguments, QStringLiteral("--select"));
    const QString drag = takeOption(arguments, QStringLiteral("--drag"));
    const QString onto = takeOption(arguments, QStringLiteral("--onto"));
    const QString shot = takeOption(arguments, QStringLiteral("--shot"));
    if (arguments.size() != 1) {
        std::fputs(
            "usage: newsdrop-ui sidebar LIBDIR [--select NAME] [--drag NAME --onto GROUP] [--shot OUT.png]\n",
            stderr);
        return 2;
    }
    const QString folder = arguments.front();
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    model::registerDefaultPreferences(defaults);
    LoadedLibrary library(folder, LoadedLibrary::Access::readOnly);
    // Fills the library's feeds manager, which the collections and sidebar below are built over.
    library.parseStoredFeedTexts();
    FeedsManager& manager = library.feedsManager;
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    CollectionEntityManager collections(manager, library.savedArticlesManager, defaults, &center);
    collections.updateCollections();

    PrintingResponder responder;
    FeedsBrowserFeedsViewController sidebar(
        {manager, collections, defaults, center, [] { std::puts("requestMenuUpdate"); }, {}, {}}, responder);
    FeedsOutlineView& view = *sidebar.outlineView();
    view.resize(320, 640);
    view.show();
    // Expanding matters for the screenshot. printSidebarRows walks the model's children whether or
    // not they are expanded.
    view.expandAll();

    if (!drag.isEmpty()) {
        const FeedPtr dragged = feedNamed(manager.feeds(), drag);
        // Without --onto, the target is null and the drop goes onto the feeds collection group row
        // instead of a feed.
        const FeedPtr target = onto.isEmpty() ? nullptr : feedNamed(manager.feeds(), onto);
        if (!dragged || (!onto.isEmpty() && !target)) {
            // Names whichever lookup failed: the dragged feed if it is missing, otherwise the
            // --onto group.
            std::fprintf(stderr, "No feed named %s\n", qPrintable(dragged ? onto : drag));
            return 1;
        }
        FeedsOutlineViewDataController& outline = sidebar.dataController();
        const QModelIndex targetRow =
            target ? outline.indexForFeed(target)
                   : outline.collectionGroupIndex(FeedsOutlineViewDataController::CollectionGroupKind::feeds);
        // The marker MIME data carries an empty payload, so the dragged feeds must be set on the
        // controller before the drop checks. They are cleared afterwards.
        outline.setDraggedFeeds({dragged});
        QMimeData marker;
        marker.setData(FeedsOutlineViewDataController::pasteboardType, QByteArray());
        // Row -1 with a parent index means dropping onto targetRow itself rather than between its
        // children. A refusal and an empty move are printed, but the run still succeeds.
        if (!outline.canDropMimeData(&marker, Qt::MoveAction, -1, 0, targetRow))
            std::puts("drop refused");
        else if (!outline.dropMimeData(&marker, Qt::MoveAction, -1, 0, targetRow))
            std::puts("nothing moved");
        outline.setDraggedFeeds({});
    }
    if (!select.isEmpty()) {
        const FeedPtr feed = feedNamed(manager.feeds(), select);
        if (!feed) {
            std::fprintf(stderr, "No feed named %s\n", qPrintable(select));
            return 1;
        }
        sidebar.setSelectedFeed(feed);
    }
    printSidebarRows(sidebar.dataController());
    // Flushed before the screenshot so all row output is written even if the save fails and
    // returns 1.
    std::fflush(stdout);
    if (!shot.isEmpty() && !saveScreenshot(view, shot))
        return 1;
    return 0;
}

const bool registered = registerUiCommand(
    {"sidebar", "LIBDIR [--select NAME] [--drag NAME --onto GROUP] [--shot OUT.png]", &run, nullptr});

} // namespace
