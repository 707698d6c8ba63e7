#include "browser/feeds/feedsbrowserwindowcontroller.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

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
QString settingsKey(const char* name) {
    return FeedsBrowserWindowController::autosaveName + QLatin1Char('/') + QLatin1String(name);
}

// The library entry that is `object`, found by identity; none when it is not in the
// library. The object itself is never read, so a poster of another type is harmless.
FeedPtr feedInLibrary(const std::vector<FeedPtr>& feeds, const void* object) {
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

// Theme icons where the desktop has them; a headless run has no theme.
QIcon toolbarIcon(const char* themeName, QStyle::StandardPixmap fallback, const QWidget& widget) {
    const QString name = QLatin1String(themeName);
    return QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : widget.style()->standardIcon(fallback);
}
} // namespace

FeedsBrowserWindowController::FeedsBrowserWindowController(Environment environment, QWidget* parent)
    : QMainWindow(parent), m_environment(std::move(environment)) {
    setObjectName(autosaveName);
    m_sidebar = m_environment.makeSidebar(*this);
    m_articleList = m_environment.makeArticleList(*this);
    m_articlePane = m_environment.makeArticlePane(*this);
    m_splitView = new FeedsBrowserSplitViewController(m_sidebar->view(), m_articleList->view(),
                                                      m_articlePane->view(), this);
    setCentralWidget(m_splitView);
    setUpToolbar();
    setUpAddMenu();
    resize(1200, 760);
    restoreWindowState();
    setWindowTitle(windowTitleText());
    // After the sidebar, which observes the same name from its creation: the row of a
    // new feed exists before showFeed() selects it.
    m_environment.notificationCenter.addObserver(
        notificationnames::newFeedDidAddFeed, nullptr, this,
        [this](const platform::Notification& notification) { didAddFeed(notification.object); });
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &FeedsBrowserWindowController::saveWindowState);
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

    m_feedPopUpButton = new QToolButton(toolbar);
    m_feedPopUpButton->setText(localizedString(QStringLiteral("Add")));
    m_feedPopUpButton->setToolTip(localizedString(QStringLiteral("Add")));
    m_feedPopUpButton->setIcon(toolbarIcon("list-add", QStyle::SP_FileDialogNewFolder, *this));
    m_feedPopUpButton->setPopupMode(QToolButton::InstantPopup);
    m_addMenu = new QMenu(m_feedPopUpButton);
    m_feedPopUpButton->setMenu(m_addMenu);
    toolbar->addWidget(m_feedPopUpButton);

    auto* removeAction = new QAction(toolbarIcon("list-remove", QStyle::SP_TrashIcon, *this),
                                     localizedString(QStringLiteral("Remove")), this);
    connect(removeAction, &QAction::triggered, this, &FeedsBrowserWindowController::deleteSelectedFeed);
    toolbar->addAction(removeAction);
    m_removeFeedToolbarItem = std::make_unique<RemoveFeedToolbarItem>(*removeAction);
    m_removeFeedToolbarItem->validate();

    auto* spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    m_searchField = new QLineEdit(toolbar);
    m_searchField->setPlaceholderText(localizedString(QStringLiteral("Search")));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setMaximumWidth(260);
    connect(m_searchField, &QLineEdit::textChanged, this, &FeedsBrowserWindowController::filterArticles);
    toolbar->addWidget(m_searchField);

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
    for (const auto& entry : items) {
        if (entry.item == AddMenuItem::importOPML)
            m_addMenu->addSeparator();
        QAction* action = m_addMenu->addAction(localizedString(QLatin1String(entry.title)));
        action->setData(static_cast<int>(entry.item));
        connect(action, &QAction::triggered, this, [this, item = entry.item] {
            if (m_environment.performAddMenuItem)
                m_environment.performAddMenuItem(item);
        });
    }
}

void FeedsBrowserWindowController::showWindow() {
    m_sidebar->setSelectedFeed(m_selectedFeed.lock());
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    setWindowTitle(windowTitleText());
}

void FeedsBrowserWindowController::showFeed(const FeedPtr& feed) {
    if (!feed) {
        setWindowTitle(windowTitleText());
        return;
    }
    m_sidebar->setSelectedFeed(feed);
    m_articleList->setIsCollection(feed->kind() == Feed::Kind::group);
    m_articleList->updateColumns();
    m_articleList->setFeedItemArticles(m_environment.feedsManager.articles(ArticleStateFilter::any, feed));
    m_articleList->reloadData();
    clearArticlePane();
    m_removeFeedToolbarItem->setSelectedFeed(feed);
    m_removeFeedToolbarItem->validate();
    m_selectedFeed = feed;
    setWindowTitle(feed->name());
}

void FeedsBrowserWindowController::showCollectionArticles(const std::vector<FeedItemArticlePtr>& articles) {
    m_articleList->setIsCollection(true);
    m_articleList->updateColumns();
    m_articleList->setFeedItemArticles(articles);
    m_articleList->reloadData();
    clearArticlePane();
    m_removeFeedToolbarItem->setSelectedFeed(nullptr);
    m_removeFeedToolbarItem->validate();
    setWindowTitle(windowTitleText());
}

void FeedsBrowserWindowController::showArticle(const FeedItemArticlePtr& article) {
    m_articlePane->setArticle(article);
    m_articlePane->articleDidSet();
    if (const auto item = std::dynamic_pointer_cast<FeedItem>(m_selectedFeed.lock()))
        m_sidebar->reloadFeedItems(item);
    setWindowTitle(article && article->entry() ? article->entry()->title() : windowTitleText());
}

void FeedsBrowserWindowController::deleteSelectedFeed() {
    if (const FeedPtr feed = m_selectedFeed.lock())
        m_sidebar->removeFeed(feed);
}

void FeedsBrowserWindowController::filterArticles() {
    const QString text = m_searchField->text();
    m_sidebar->view()->setVisible(text.isEmpty());
    clearArticlePane();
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
    FeedPtr around = item;
    while (around && around != shown)
        around = around->parent();
    if (around)
        m_articleList->replaceFeedItemArticles(
            m_environment.feedsManager.articles(ArticleStateFilter::any, shown));
}

void FeedsBrowserWindowController::didAddFeed(const void* object) {
    const FeedPtr feed = feedInLibrary(m_environment.feedsManager.feeds(), object);
    if (feed && feed->kind() != Feed::Kind::separator)
        showFeed(feed);
}

void FeedsBrowserWindowController::clearArticlePane() {
    m_articlePane->setArticle(nullptr);
    m_articlePane->articleDidSet();
}

void FeedsBrowserWindowController::hideEvent(QHideEvent* event) {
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
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    const QByteArray dividers = defaults.dataForKey(settingsKey("dividers"));
    if (!dividers.isEmpty())
        m_splitView->restoreDividers(dividers);
}
