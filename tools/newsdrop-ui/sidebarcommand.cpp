// newsdrop-ui sidebar: the feeds browser's sidebar alone over a library folder.
#include <QMimeData>
#include <QTreeView>
#include <cstdio>
#include <functional>

#include "VellumParser/feedkinddetection.h"
#include "VellumParser/feedtextdecoding.h"
#include "VellumParser/vellumfeedparser.h"
#include "browser/feeds/feedsbrowserfeedsviewcontroller.h"
#include "browser/feeds/feedsoutlineview.h"
#include "browser/feeds/feedsoutlineviewdatacontroller.h"
#include "model/collectionentitymanager.h"
#include "model/feedsmanager.h"
#include "model/librarystorage.h"
#include "model/preferences.h"
#include "model/savedarticlesmanager.h"
#include "platform/notificationcenter.h"
#include "platform/userdefaults.h"
#include "loadedlibrary.h"
#include "sidebartext.h"
#include "uicommand.h"

namespace {

// Parses the stored text it is given, at once, and never fetches: the library shows
// what it held when it was saved.
class StoredTextSession : public FeedSession {
  public:
    explicit StoredTextSession(QUrl url) : m_url(std::move(url)) {}
    [[nodiscard]] QUrl url() const override { return m_url; }
    [[nodiscard]] VellumFeedPtr feed() const override { return m_feed; }
    void setDelegate(std::weak_ptr<VellumSessionDelegate> delegate) override {
        m_delegate = std::move(delegate);
    }
    void setCustomUserAgent(const QString&) override {}
    void start(const QByteArray& data) override {
        if (data.isEmpty())
            return;
        const DecodedFeedText text = decodeFeedBytes(data);
        QByteArray textToParse;
        const VellumFeedKind kind = detectFeedKind(text.utf8, textToParse);
        auto feed = std::make_shared<VellumFeed>(kind);
        bool parsed = true;
        makeFeedParser(kind, feed, textToParse, text.encoding)
            ->parse([&](const VellumFeedParser::Result& result) {
                parsed = !std::holds_alternative<VellumFeedParserError>(result);
            });
        if (!parsed)
            return;
        m_feed = feed;
        if (auto* item = dynamic_cast<FeedItem*>(m_delegate.lock().get()))
            item->handleFinishedParsing();
    }

  private:
    QUrl m_url;
    VellumFeedPtr m_feed;
    std::weak_ptr<VellumSessionDelegate> m_delegate;
};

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
    FeedsManager manager;
    LibraryStorage storage(folder, [](const QUrl& url) { return std::make_shared<StoredTextSession>(url); });
    storage.setReadOnly(true);
    storage.load(manager);
    for (const auto& item : FeedsManager::feedItems(manager.feeds()))
        item->vellumSession().start(item->data());
    SavedArticlesManager saved(folder);
    saved.load();
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    CollectionEntityManager collections(manager, saved, defaults, &center);
    collections.updateCollections();

    PrintingResponder responder;
    FeedsBrowserFeedsViewController sidebar(
        {manager, collections, defaults, center, [] {}, [] { std::puts("requestMenuUpdate"); }, {}, {}},
        responder);
    FeedsOutlineView& view = *sidebar.outlineView();
    view.resize(320, 640);
    view.show();
    view.expandAll();

    if (!drag.isEmpty()) {
        const FeedPtr dragged = feedNamed(manager.feeds(), drag);
        const FeedPtr target = onto.isEmpty() ? nullptr : feedNamed(manager.feeds(), onto);
        if (!dragged || (!onto.isEmpty() && !target)) {
            std::fprintf(stderr, "No feed named %s\n", qPrintable(dragged ? onto : drag));
            return 1;
        }
        FeedsOutlineViewDataController& outline = sidebar.dataController();
        const QModelIndex targetRow =
            target ? outline.indexForFeed(target)
                   : outline.collectionGroupIndex(FeedsOutlineViewDataController::CollectionGroupKind::feeds);
        outline.setDraggedFeeds({dragged});
        QMimeData marker;
        marker.setData(FeedsOutlineViewDataController::pasteboardType, QByteArray());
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
    std::fflush(stdout);
    if (!shot.isEmpty() && !saveScreenshot(view, shot))
        return 1;
    return 0;
}

const bool registered = registerUiCommand(
    {"sidebar", "LIBDIR [--select NAME] [--drag NAME --onto GROUP] [--shot OUT.png]", &run, nullptr});

} // namespace
