/*
 * Builds the article list's table over a FeedArticlesTableModel and keeps it in step with three
 * kinds of change: the library's observer callback for read states, feed-updated notices, and
 * saved or unsaved notices. A selection change marks an unread article read and passes it to the
 * responder's showArticle; opening an article goes to openArticle. The constructor registers with
 * the feeds manager and the notification center. The destructor unregisters from both before it
 * deletes the table, so no callback reaches a destroyed controller. The model is parented to this
 * object; the table has no parent here.
 */
#include "browser/articles/feedsbrowserfeedarticlesviewcontroller.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QTableView>
#include <algorithm>

#include "browser/articles/articlenameitemdelegate.h"
#include "browser/articles/feedarticlestablemodel.h"
#include "model/feeditem.h"
#include "model/feedsmanager.h"
#include "model/notificationnames.h"
#include "model/savedarticlesmanager.h"
#include "platform/notificationcenter.h"

namespace {
// The width of the source and status columns. It is also the header's minimum section size, so
// neither column can shrink below it.
constexpr int markColumnWidth = 28;
} // namespace

FeedsBrowserFeedArticlesViewController::FeedsBrowserFeedArticlesViewController(
    Environment environment, FeedsBrowserResponder& responder, QObject* parent)
    : QObject(parent), m_environment(environment), m_responder(responder),
      m_model(
          new FeedArticlesTableModel(m_environment.feedsManager, m_environment.savedArticlesManager, this)),
      m_tableView(new QTableView) {
    m_tableView->setModel(m_model);
    m_tableView->setItemDelegate(new ArticleNameItemDelegate(m_tableView));
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setShowGrid(false);
    m_tableView->setWordWrap(false);
    m_tableView->setTextElideMode(Qt::ElideRight);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setIconSize(QSize(16, 16));
    m_tableView->horizontalHeader()->hide();
    m_tableView->horizontalHeader()->setMinimumSectionSize(markColumnWidth);
    // Fixed sections with the last one stretched: the two mark columns stay markColumnWidth pixels
    // wide and the name column takes the rest.
    m_tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_tableView->horizontalHeader()->resizeSection(FeedArticlesTableModel::sourceColumn, markColumnWidth);
    m_tableView->horizontalHeader()->resizeSection(FeedArticlesTableModel::statusColumn, markColumnWidth);
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    // Fixed heights let the view place rows without asking each one its size.
    m_tableView->verticalHeader()->hide();
    m_tableView->verticalHeader()->setMinimumSectionSize(rowHeight);
    m_tableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_tableView->verticalHeader()->setDefaultSectionSize(rowHeight);
    // This connection must come after setModel, because setting a model replaces the selection
    // model and a connection to the old one would never fire.
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FeedsBrowserFeedArticlesViewController::articleSelectionDidChange);
    connect(m_tableView, &QAbstractItemView::doubleClicked, this,
            &FeedsBrowserFeedArticlesViewController::openSelectedArticle);
    // The filter sees the table's key presses before the table does.
    m_tableView->installEventFilter(this);

    platform::NotificationCenter& center = m_environment.notificationCenter;
    // didUpdateFeed works out from the notice's object which rows it touches.
    center.addObserver(
        notificationnames::newFeedDidUpdateFeed, nullptr, this,
        [this](const platform::Notification& notification) { didUpdateFeed(notification.object); });
    for (const QString& name :
         {notificationnames::articlesDidSaveArticle, notificationnames::articlesDidUnsaveArticle})
        center.addObserver(name, nullptr, this,
                           [this](const platform::Notification&) { didChangeSavedArticles(); });
    m_environment.feedsManager.addObserver(*this);
    // m_isCollection starts false, so the source column starts hidden.
    updateColumns();
}

FeedsBrowserFeedArticlesViewController::~FeedsBrowserFeedArticlesViewController() {
    // Unregistering happens before the table is deleted, so no callback runs while the table is
    // going away.
    m_environment.feedsManager.removeObserver(*this);
    m_environment.notificationCenter.removeObservers(this);
    // The view may already have gone with the window that held it.
    delete m_tableView.data();
}

QWidget* FeedsBrowserFeedArticlesViewController::view() {
    return m_tableView;
}

QTableView* FeedsBrowserFeedArticlesViewController::articlesTableView() const {
    return m_tableView;
}

void FeedsBrowserFeedArticlesViewController::updateColumns() {
    m_tableView->setColumnHidden(FeedArticlesTableModel::sourceColumn, !m_isCollection);
}

const std::vector<FeedItemArticlePtr>& FeedsBrowserFeedArticlesViewController::feedItemArticles() const {
    return m_model->articles();
}

void FeedsBrowserFeedArticlesViewController::setFeedItemArticles(std::vector<FeedItemArticlePtr> articles) {
    m_model->setArticles(std::move(articles));
}

void FeedsBrowserFeedArticlesViewController::replaceFeedItemArticles(
    std::vector<FeedItemArticlePtr> articles) {
    // A parse makes new article objects: the selected one is found again by its key,
    // quietly, since the user chose it already (and it is read).
    const QModelIndexList selected = m_tableView->selectionModel()->selectedRows();
    const FeedItemArticlePtr previous =
        selected.isEmpty() ? nullptr : m_model->articleAt(selected.first().row());
    const QString key = previous && previous->entry() ? previous->entry()->key() : QString();
    m_model->setArticles(std::move(articles));
    reloadData();
    if (!previous)
        return;
    const auto& rows = m_model->articles();
    // The first row with the same key is selected again. If no row matches, nothing stays
    // selected.
    for (size_t row = 0; row < rows.size(); ++row) {
        if (rows[row] && rows[row]->entry() && rows[row]->entry()->key() == key) {
            // Blocking the selection model's signals keeps articleSelectionDidChange from running,
            // so the article is not marked read again or sent to the responder again.
            const QSignalBlocker quiet(m_tableView->selectionModel());
            m_tableView->selectRow(static_cast<int>(row));
            break;
        }
    }
}

void FeedsBrowserFeedArticlesViewController::reloadData() {
    m_model->refreshStates();
    m_model->refreshSavedKeys();
    m_model->reloadAll();
}

bool FeedsBrowserFeedArticlesViewController::eventFilter(QObject* watched, QEvent* event) {
    // The event first: while the table is being destroyed the pointer must not be read.
    if (event->type() != QEvent::KeyPress || watched != m_tableView)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Any modifier other than keypad or control returns false, so the table handles the key
    // itself; for example, Shift+End keeps the table's own behavior.
    if (key->modifiers() & ~(Qt::KeypadModifier | Qt::ControlModifier))
        return false;
    switch (key->key()) {
    // The table's own Home and End go to the first and last column of the row.
    case Qt::Key_Home:
        selectRow(0);
        return true;
    case Qt::Key_End:
        // With no rows this asks for row -1, which selectRow ignores.
        selectRow(m_model->rowCount() - 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // These keys are consumed, so the table does not also act on them.
        openSelectedArticle();
        return true;
    default:
        return false;
    }
}

void FeedsBrowserFeedArticlesViewController::selectRow(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex index = m_model->index(row, FeedArticlesTableModel::nameColumn);
    // ClearAndSelect with Rows moves the current index and selects the whole row. This fires
    // selectionChanged, so the article is marked read and shown, just as after a click.
    m_tableView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
    m_tableView->scrollTo(index);
}

void FeedsBrowserFeedArticlesViewController::openSelectedArticle() {
    const QModelIndexList rows = m_tableView->selectionModel()->selectedRows();
    // Only the first selected row is opened; the single-selection mode allows at most one.
    if (const FeedItemArticlePtr article = rows.isEmpty() ? nullptr : m_model->articleAt(rows.first().row()))
        m_responder.openArticle(article);
}

void FeedsBrowserFeedArticlesViewController::articleSelectionDidChange() {
    const QModelIndexList rows = m_tableView->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    const int row = rows.first().row();
    const FeedItemArticlePtr article = m_model->articleAt(row);
    if (!article)
        return;
    // The library's announcement redraws the row, the sidebar and the menu.
    if (article->entry() && article->entry()->state() != VellumEntry::State::read)
        m_environment.feedsManager.markArticles({article}, ArticleStateFilter::read);
    // The responder gets every selection, including one of an article already read.
    m_responder.showArticle(article);
}

void FeedsBrowserFeedArticlesViewController::articleStatesDidChange(const std::vector<FeedItemPtr>& items) {
    // A row whose article has no subscription (a saved one) shows the state of the
    // library's article with its key, which may be among these.
    const auto touches = [&](const FeedItemArticlePtr& article) {
        const FeedItemPtr item = article ? article->feedItem() : nullptr;
        return !item || std::find(items.begin(), items.end(), item) != items.end();
    };
    const auto& rows = m_model->articles();
    // If no row is touched, nothing is refreshed or redrawn.
    if (std::none_of(rows.begin(), rows.end(), touches))
        return;
    m_model->refreshStates();
    m_model->reloadAll();
}

void FeedsBrowserFeedArticlesViewController::didUpdateFeed(const void* object) {
    if (!object)
        return;
    // The object is only compared, never read: it may be of any type. Subscriptions
    // are posted as their Feed.
    const std::vector<FeedItemArticlePtr>& articles = m_model->articles();
    bool refreshed = false;
    // This makes the read map stale at most once per notice, even when many rows match.
    const auto refreshOnce = [&] {
        if (!refreshed)
            m_model->refreshStates();
        refreshed = true;
    };
    // First pass: each row whose subscription is the posted object has its status and name cells
    // reloaded.
    for (size_t row = 0; row < articles.size(); ++row) {
        const FeedItemArticlePtr& article = articles[row];
        if (article && static_cast<const Feed*>(article->feedItem().get()) == object) {
            refreshOnce();
            m_model->reloadStateCells(static_cast<int>(row));
        }
    }
    if (refreshed)
        return;
    // Only when no subscription matched, the object is compared with the articles themselves, and
    // only the first matching row is reloaded.
    for (size_t row = 0; row < articles.size(); ++row) {
        if (articles[row].get() == object) {
            refreshOnce();
            m_model->reloadStateCells(static_cast<int>(row));
            return;
        }
    }
}

void FeedsBrowserFeedArticlesViewController::didChangeSavedArticles() {
    // The saved set is rebuilt for every row, but only the selected row's name cell is reloaded
    // now.
    m_model->refreshSavedKeys();
    for (const QModelIndex& selected : m_tableView->selectionModel()->selectedRows())
        m_model->reloadNameCell(selected.row());
}
