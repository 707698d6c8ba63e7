/*
 * Runs the feeds browser's main window. It builds the three panes from the environment's
 * factories, lays them out in a split view and acts as their responder, sending a chosen feed,
 * collection or article to the list and the pane while keeping the title and the Remove button in
 * step. The toolbar search replaces the list with title matches from every article and hides the
 * sidebar while it holds text. As an observer of the feeds manager, it refreshes the list when the
 * shown feed's articles change. Around removals and resets it first gathers the feeds about to
 * leave, then drops whatever still shows them. Window geometry and dividers are saved to user
 * defaults on hide and on quit.
 */
#include "browser/feeds/feedsbrowserwindowcontroller.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <utility>

#include "browser/addfeed/newfeedenvironment.h"
#include "browser/feeds/feedsbrowsersplitviewcontroller.h"
#include "browser/feeds/removefeedtoolbaritem.h"
#include "model/feedgroup.h"
#include "model/feedsmanager.h"
#include "platform/notificationcenter.h"
#include "platform/userdefaults.h"
#include "ui/localizedstrings.h"
#include "model/notificationnames.h"

namespace {
// Each setting is stored under the window's autosave name, a slash and the given name.
QString settingsKey(const char* name) {
    return FeedsBrowserWindowController::autosaveName + QLatin1Char('/') + QLatin1String(name);
}

// The library entry that is `object`, found by identity; none when it is not in the
// library. The object itself is never read, so a poster of another type is harmless.
FeedPtr feedInLibrary(const std::vector<FeedPtr>& feeds, const void* object) {
    // Searches depth first and compares addresses only. The first match in library order wins.
    for (const FeedPtr& feed : feeds) {
        if (static_cast<const void*>(feed.get()) == object)
            return feed;
        if (const auto group = std::dynamic_pointer_cast<FeedGroup>(feed)) {
            if (FeedPtr found = feedInLibrary(group->feeds(), object))
                return found;
        }
    }
    return nullptr;
}

// Pre-order: each entry is pushed before its group's contents, so a group's whole subtree is
// collected along with it.
void collectWithin(const std::vector<FeedPtr>& feeds, std::vector<FeedPtr>& into) {
    for (const FeedPtr& feed : feeds) {
        into.push_back(feed);
        if (const auto group = std::dynamic_pointer_cast<FeedGroup>(feed))
            collectWithin(group->feeds(), into);
    }
}

// Theme icons where the desktop has them; a headless run has no theme.
QIcon toolbarIcon(const char* themeName, QStyle::StandardPixmap fallback, const QWidget& widget) {
    const QString name = QLatin1String(themeName);
    return QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : widget.style()->standardIcon(fallback);
}
} // namespace

FeedsBrowserWindowController::FeedsBrowserWindowController(Environment environment, QWidget* parent)
    : QMainWindow(parent), m_environment(std::move(environment)) {
    setObjectName(autosaveName);
    // The panes are made first, with this window as their responder. The split view only takes
    // their views.
    m_sidebar = m_environment.makeSidebar(*this);
    m_articleList = m_environment.makeArticleList(*this);
    m_articlePane = m_environment.makeArticlePane(*this);
    m_splitView = new FeedsBrowserSplitViewController(m_sidebar->view(), m_articleList->view(),
                                                      m_articlePane->view(), this);
    setCentralWidget(m_splitView);
    setUpToolbar();
    setUpAddMenu();
    resize(1200, 760);
    // Restored geometry may have been saved on a larger screen, so fitToScreen runs after it.
    restoreWindowState();
    fitToScreen();
    setWindowTitle(windowTitleText());
    // After the sidebar, which observes the same name from its creation: the row of a
    // new feed exists before showFeed() selects it.
    m_environment.notificationCenter.addObserver(
        notificationnames::newFeedDidAddFeed, nullptr, this,
        [this](const platform::Notification& notification) { didAddFeed(notification.object); });
    // State is saved at quit as well as in hideEvent.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &FeedsBrowserWindowController::saveWindowState);
    // Registered last. The destructor removes this observer before it destroys the panes.
    m_environment.feedsManager.addObserver(*this);
}

FeedsBrowserWindowController::~FeedsBrowserWindowController() {
    m_environment.feedsManager.removeObserver(*this);
    m_environment.notificationCenter.removeObservers(this);
    // The panes go before the widgets that hold their views.
    m_articlePane.reset();
    m_articleList.reset();
    m_sidebar.reset();
}

QString FeedsBrowserWindowController::windowTitleText() {
    return QStringLiteral("Feeds Browser");
}

void FeedsBrowserWindowController::setUpToolbar() {
    QToolBar* toolbar = addToolBar(QStringLiteral("Feeds"));
    toolbar->setObjectName(QStringLiteral("FeedsBrowserToolbar"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setContextMenuPolicy(Qt::PreventContextMenu);

    // InstantPopup opens the menu on any press. Its entries are added in setUpAddMenu.
    m_feedPopUpButton = new QToolButton(toolbar);
    m_feedPopUpButton->setText(localizedString(QStringLiteral("Add")));
    m_feedPopUpButton->setToolTip(localizedString(QStringLiteral("Add")));
    m_feedPopUpButton->setAccessibleName(m_feedPopUpButton->toolTip());
    m_feedPopUpButton->setIcon(toolbarIcon("list-add", QStyle::SP_FileDialogNewFolder, *this));
    m_feedPopUpButton->setPopupMode(QToolButton::InstantPopup);
    m_addMenu = new QMenu(m_feedPopUpButton);
    m_feedPopUpButton->setMenu(m_addMenu);
    toolbar->addWidget(m_feedPopUpButton);

    auto* removeAction = new QAction(toolbarIcon("list-remove", QStyle::SP_TrashIcon, *this),
                                     localizedString(QStringLiteral("Remove")), this);
    connect(removeAction, &QAction::triggered, this, &FeedsBrowserWindowController::deleteSelectedFeed);
    removeAction->setToolTip(localizedString(QStringLiteral("Delete the selected feed")));
    toolbar->addAction(removeAction);
    if (QWidget* removeButton = toolbar->widgetForAction(removeAction))
        removeButton->setAccessibleName(removeAction->text());
    // Each setSelectedFeed on this item below is followed by validate().
    m_removeFeedToolbarItem = std::make_unique<RemoveFeedToolbarItem>(*removeAction);
    m_removeFeedToolbarItem->validate();

    auto* spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    m_searchField = new QLineEdit(toolbar);
    m_searchField->setPlaceholderText(localizedString(QStringLiteral("Search")));
    m_searchField->setToolTip(localizedString(QStringLiteral("Search the titles of all articles")));
    m_searchField->setAccessibleName(m_searchField->placeholderText());
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setMaximumWidth(260);
    // Every keystroke filters the list again.
    connect(m_searchField, &QLineEdit::textChanged, this, &FeedsBrowserWindowController::filterArticles);
    toolbar->addWidget(m_searchField);

    // The action has no menu or toolbar entry. It only gives this window the Close shortcut.
    auto* closeAction = new QAction(this);
    closeAction->setShortcut(QKeySequence::Close);
    connect(closeAction, &QAction::triggered, this, &QWidget::close);
    addAction(closeAction);
}

void FeedsBrowserWindowController::setUpAddMenu() {
    static constexpr struct {
        const char* title;
        AddMenuItem item;
    } items[] = {
        {"Add Feed", AddMenuItem::newFeed},           {"Add Group", AddMenuItem::newGroup},
        {"Add Separator", AddMenuItem::newSeparator}, {"Import Feeds...", AddMenuItem::importOPML},
        {"Export Feeds...", AddMenuItem::exportOPML},
    };
    // Import starts a new section of the menu, after the three add entries.
    for (const auto& entry : items) {
        if (entry.item == AddMenuItem::importOPML)
            m_addMenu->addSeparator();
        QAction* action = m_addMenu->addAction(localizedString(QLatin1String(entry.title)));
        action->setData(static_cast<int>(entry.item));
        // The item is captured by value. If performAddMenuItem is empty, the entries do nothing.
        connect(action, &QAction::triggered, this, [this, item = entry.item] {
            if (m_environment.performAddMenuItem)
                m_environment.performAddMenuItem(item);
        });
    }
}

// Pushes the remembered feed back into the sidebar and clears the minimised state. It refits only
// a hidden window, so a visible one is not moved.
void FeedsBrowserWindowController::showWindow() {
    m_sidebar->setSelectedFeed(m_selectedFeed.lock());
    setWindowState(windowState() & ~Qt::WindowMinimized);
    if (!isVisible())
        fitToScreen();
    show();
    raise();
    activateWindow();
    setWindowTitle(windowTitleText());
}

void FeedsBrowserWindowController::showFeed(const FeedPtr& feed) {
    // A null feed changes only the title; the list, the pane and the remembered feed stay as they
    // were.
    if (!feed) {
        setWindowTitle(windowTitleText());
        return;
    }
    m_sidebar->setSelectedFeed(feed);
    m_listsSavedArticles = false;
    // A group is listed in the collection layout, and a single subscription in the feed layout.
    m_articleList->setIsCollection(feed->kind() == Feed::Kind::group);
    m_articleList->updateColumns();
    // ArticleStateFilter::any lists the feed's articles whatever state they are in.
    m_articleList->setFeedItemArticles(m_environment.feedsManager.articles(ArticleStateFilter::any, feed));
    m_articleList->reloadData();
    clearArticlePane();
    m_removeFeedToolbarItem->setSelectedFeed(feed);
    m_removeFeedToolbarItem->validate();
    m_selectedFeed = feed;
    setWindowTitle(feed->name());
}

// Clears the Remove button's feed but leaves m_selectedFeed as it was.
void FeedsBrowserWindowController::showCollectionArticles(const std::vector<FeedItemArticlePtr>& articles) {
    m_listsSavedArticles = false;
    m_articleList->setIsCollection(true);
    m_articleList->updateColumns();
    m_articleList->setFeedItemArticles(articles);
    m_articleList->reloadData();
    clearArticlePane();
    m_removeFeedToolbarItem->setSelectedFeed(nullptr);
    m_removeFeedToolbarItem->validate();
    setWindowTitle(windowTitleText());
}

// Same as a collection, but flagged so that forgetLeavingFeeds keeps saved articles whose feed
// goes away.
void FeedsBrowserWindowController::showSavedArticles(const std::vector<FeedItemArticlePtr>& articles) {
    showCollectionArticles(articles);
    m_listsSavedArticles = true;
}

void FeedsBrowserWindowController::showArticle(const FeedItemArticlePtr& article) {
    m_articlePane->setArticle(article);
    m_articlePane->articleDidSet();
    // Only a subscription's row is refreshed; the cast gives null for a group.
    if (const auto item = std::dynamic_pointer_cast<FeedItem>(m_selectedFeed.lock()))
        m_sidebar->reloadFeedItems(item);
    setWindowTitle(article && article->entry() ? article->entry()->title() : windowTitleText());
}

// Shows the article first only if the pane does not already hold it, then has the pane open it in
// the web browser.
void FeedsBrowserWindowController::openArticle(const FeedItemArticlePtr& article) {
    if (!article)
        return;
    if (m_articlePane->article() != article)
        showArticle(article);
    m_articlePane->openArticleInWebBrowser();
}

// Uses the window's remembered feed, not the sidebar's. With none, the toolbar's Remove does
// nothing.
void FeedsBrowserWindowController::deleteSelectedFeed() {
    if (const FeedPtr feed = m_selectedFeed.lock())
        m_sidebar->confirmRemoval(feed);
}

// Non-empty text hides the sidebar and lists matches from every article in the library. Clearing
// the text drops the cached folded titles and lists the sidebar's feed again. Either way, the pane
// is emptied and the list is no longer the saved one.
void FeedsBrowserWindowController::filterArticles() {
    const QString text = m_searchField->text();
    m_sidebar->view()->setVisible(text.isEmpty());
    clearArticlePane();
    m_listsSavedArticles = false;
    if (text.isEmpty()) {
        m_search.forget();
        const FeedPtr feed = m_sidebar->selectedFeed();
        m_articleList->setFeedItemArticles(
            feed ? m_environment.feedsManager.articles(ArticleStateFilter::any, feed)
                 : std::vector<FeedItemArticlePtr>{});
        // An article chosen among the results named the window; the list is the feed's again.
        setWindowTitle(feed ? feed->name() : windowTitleText());
    } else {
        m_articleList->setFeedItemArticles(
            m_search.matching(m_environment.feedsManager.articles(ArticleStateFilter::any), text));
    }
    m_articleList->reloadData();
}

void FeedsBrowserWindowController::articlesWereReplaced(const FeedItemPtr& item,
                                                        const std::vector<FeedItemArticlePtr>& newArticles) {
    (void)newArticles;
    // Search results stay as they were found; a collection has its own reload.
    const FeedPtr shown = m_sidebar->selectedFeed();
    if (!shown || !m_searchField->text().isEmpty())
        return;
    // A subscription shown by its host until it loaded now has its title.
    if (shown == item && !m_articlePane->article())
        setWindowTitle(shown->name());
    // Walks up from the item to see whether it lies within the shown feed. For an item in group G
    // with G shown, the walk goes item, then G, so the list is replaced by G's articles. An item
    // elsewhere walks up to null and changes nothing.
    FeedPtr around = item;
    while (around && around != shown)
        around = around->parent();
    if (around)
        m_articleList->replaceFeedItemArticles(
            m_environment.feedsManager.articles(ArticleStateFilter::any, shown));
}

// Runs before the rows go, while they still exist. Rows first to last of the group, or of the top
// level when the group is null, are collected with everything inside them. An out-of-range or
// reversed range is ignored.
void FeedsBrowserWindowController::feedsWillBeRemoved(const FeedGroupPtr& group, int first, int last) {
    const std::vector<FeedPtr>& list = group ? group->feeds() : m_environment.feedsManager.feeds();
    if (first < 0 || last >= static_cast<int>(list.size()) || first > last)
        return;
    collectWithin({list.begin() + first, list.begin() + last + 1}, m_leavingFeeds);
}

void FeedsBrowserWindowController::feedsWereRemoved(const FeedGroupPtr& group, int first, int last) {
    (void)group, (void)first, (void)last;
    forgetLeavingFeeds();
}

// A reset may drop anything, so the whole library is collected.
void FeedsBrowserWindowController::feedsWillBeReset() {
    collectWithin(m_environment.feedsManager.feeds(), m_leavingFeeds);
}

void FeedsBrowserWindowController::feedsWereReset() {
    forgetLeavingFeeds();
}

void FeedsBrowserWindowController::forgetLeavingFeeds() {
    // Taking the gathered list and emptying it first means the next notification starts fresh.
    const std::vector<FeedPtr> leaving = std::exchange(m_leavingFeeds, {});
    const std::vector<FeedPtr>& library = m_environment.feedsManager.feeds();
    // The sidebar has already moved its selection on (to the next row, a group or
    // nothing); whatever still shows a departed subscription follows here.
    const auto isGone = [&](const FeedPtr& feed) {
        // A feed counts as gone only if it was gathered and is no longer found anywhere in the
        // library, so a feed that was moved rather than deleted is kept.
        return feed && std::find(leaving.begin(), leaving.end(), feed) != leaving.end() &&
               !feedInLibrary(library, feed.get());
    };
    const auto articleIsGone = [&](const FeedItemArticlePtr& article) {
        return article && isGone(article->feedItem());
    };
    bool retitle = false;
    if (isGone(m_selectedFeed.lock())) {
        m_selectedFeed.reset();
        m_removeFeedToolbarItem->setSelectedFeed(nullptr);
        m_removeFeedToolbarItem->validate();
        retitle = true;
    }
    // Articles of gone feeds are dropped unless the list shows saved articles. The list is
    // replaced only when something was actually removed.
    std::vector<FeedItemArticlePtr> kept = m_articleList->feedItemArticles();
    if (!m_listsSavedArticles && std::erase_if(kept, articleIsGone) > 0)
        m_articleList->replaceFeedItemArticles(std::move(kept));
    // An article still listed (a saved one) stays open.
    const FeedItemArticlePtr paneArticle = m_articlePane->article();
    const std::vector<FeedItemArticlePtr>& listed = m_articleList->feedItemArticles();
    // The pane is cleared only when its article's feed is gone and the list no longer holds that
    // article.
    if (articleIsGone(paneArticle) && std::find(listed.begin(), listed.end(), paneArticle) == listed.end()) {
        clearArticlePane();
        retitle = true;
    }
    // The title is reset only when no article in the pane names the window.
    if (retitle && !m_articlePane->article()) {
        const FeedPtr shown = m_selectedFeed.lock();
        setWindowTitle(shown ? shown->name() : windowTitleText());
    }
}

void FeedsBrowserWindowController::didAddFeed(const void* object) {
    // The notification's object is matched by address against the library. Separators are not
    // shown.
    const FeedPtr feed = feedInLibrary(m_environment.feedsManager.feeds(), object);
    if (feed && feed->kind() != Feed::Kind::separator)
        showFeed(feed);
}

void FeedsBrowserWindowController::clearArticlePane() {
    m_articlePane->setArticle(nullptr);
    m_articlePane->articleDidSet();
}

// Shrinks the window to the screen's available area minus the frame, never below minimumSizeHint,
// then moves it inside if it spills over. For example, with an available area of 640×400 at the
// origin, a frame of 0×30 and a window of 1200×760 at (100,50), the size becomes 640×370. The
// frame plus size is then 640×400, so x is clamped to [0, max(0, 639−640)] = 0 and y likewise to
// 0.
void FeedsBrowserWindowController::fitToScreen() {
    const QScreen* shown = screen();
    if (!shown)
        return;
    // At a scale factor of 2 a 1280-pixel screen is 640 wide: the first size, or one
    // kept from a larger screen, would open past its edges. Before the window is shown
    // its frame is unknown; a frame and title bar are allowed for.
    const QRect available = shown->availableGeometry();
    const QSize frame = isVisible() ? frameGeometry().size() - size() : frameAllowance;
    const QSize fitting = size().boundedTo(available.size() - frame).expandedTo(minimumSizeHint());
    if (fitting != size())
        resize(fitting);
    const QRect placed(pos(), frame + size());
    // std::max keeps each clamp's upper bound at least its lower one, so a window still larger
    // than the area is pinned to the area's top-left corner.
    if (!available.contains(placed))
        move(std::clamp(pos().x(), available.left(),
                        std::max(available.left(), available.right() - placed.width())),
             std::clamp(pos().y(), available.top(),
                        std::max(available.top(), available.bottom() - placed.height())));
}

void FeedsBrowserWindowController::hideEvent(QHideEvent* event) {
    // Saved on every hide, before the base class handles the event.
    saveWindowState();
    QMainWindow::hideEvent(event);
}

void FeedsBrowserWindowController::saveWindowState() {
    platform::UserDefaults& defaults = m_environment.defaults;
    defaults.setValue(settingsKey("geometry"), saveGeometry());
    // While a search hides the sidebar the dividers say nothing about the next start.
    if (m_sidebar->view()->isVisibleTo(this))
        defaults.setValue(settingsKey("dividers"), m_splitView->saveDividers());
}

void FeedsBrowserWindowController::restoreWindowState() {
    const platform::UserDefaults& defaults = m_environment.defaults;
    const QByteArray geometry = defaults.dataForKey(settingsKey("geometry"));
    // Empty data, as on a first start, keeps the default size.
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    const QByteArray dividers = defaults.dataForKey(settingsKey("dividers"));
    // Empty data leaves the dividers at the split view's starting sizes.
    if (!dividers.isEmpty())
        m_splitView->restoreDividers(dividers);
}
