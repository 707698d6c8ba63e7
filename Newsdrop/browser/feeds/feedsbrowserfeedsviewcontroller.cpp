/*
 * Drives the browser's sidebar. A FeedsOutlineView shows a FeedsOutlineViewDataController model,
 * and a change of the view's selection becomes a call on the responder: showFeed,
 * showCollectionArticles or showSavedArticles. The selected feed is held weakly, apart from the
 * view's selection, and decides whether the Delete action is enabled. setSelectedFeedQuietly
 * changes only that record, selectFeed moves the view's selection, and setSelectedFeed does both.
 * Each model reset is bracketed: before it, the expanded feed rows are recorded; after it, the two
 * collection groups and those feeds are opened again and the selected feed's row is selected
 * again. Removal goes through a confirmation alert and then FeedsManager::deleteFeed.
 */
#include "browser/feeds/feedsbrowserfeedsviewcontroller.h"

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>

#include "browser/feeds/feedsoutlineview.h"
#include "browser/feeds/feedsoutlineviewdatacontroller.h"
#include "model/collectionentitymanager.h"
#include "model/feedsmanager.h"
#include "platform/mainqueue.h"
#include "ui/alertpresenter.h"
#include "ui/localizedstrings.h"

namespace {

using CollectionItemKind = FeedsOutlineViewDataController::CollectionItemKind;
using CollectionGroupKind = FeedsOutlineViewDataController::CollectionGroupKind;

} // namespace

// The data controller is built from this controller's own copy of the environment, which works
// only because m_environment is declared, and so initialised, before m_dataController. The outline
// view is made without a parent and is deleted in the destructor.
FeedsBrowserFeedsViewController::FeedsBrowserFeedsViewController(Environment environment,
                                                                 FeedsBrowserResponder& responder,
                                                                 QObject* parent)
    : QObject(parent), m_environment(std::move(environment)), m_responder(responder),
      m_dataController(
          std::make_unique<FeedsOutlineViewDataController>(FeedsOutlineViewDataController::Environment{
              m_environment.feedsManager, m_environment.collectionEntityManager, m_environment.defaults,
              m_environment.notificationCenter, m_environment.requestMenuUpdate})),
      m_outlineView(new FeedsOutlineView) {
    FeedsOutlineView* view = m_outlineView;
    view->setDataController(m_dataController.get());
    // The filter lets eventFilter catch the view's Show events, so the outline is reloaded each
    // time it appears.
    view->installEventFilter(this);

    // The action is parented to the view and goes with it. WidgetWithChildrenShortcut makes the
    // Delete key act only while focus is inside the outline. The action stays disabled until
    // setSelectedFeedQuietly receives a feed.
    m_deleteAction = new QAction(localizedString(QStringLiteral("Delete")), view);
    m_deleteAction->setShortcut(QKeySequence::Delete);
    m_deleteAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_deleteAction->setEnabled(false);
    view->addAction(m_deleteAction);
    connect(m_deleteAction, &QAction::triggered, this, [this] { deleteSelectedFeed(); });

    // Only the first selected row is shown. With nothing selected, an invalid index is passed.
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, view] {
        const QModelIndexList selected = view->selectionModel()->selectedRows();
        showArticlesForSelection(selected.isEmpty() ? QModelIndex() : selected.front());
    });
    connect(view, &QAbstractItemView::doubleClicked, this, [this] { editFeed(); });
    connect(view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { showContextMenu(position); });

    // A reset (a reload, a replaced library) keeps the groups that were open.
    FeedsOutlineViewDataController* model = m_dataController.get();
    // Runs while the old indexes are still valid. It walks only the expanded rows, depth first; a
    // closed group's children are never visited. It records each row's feed as a weak pointer, so
    // a feed deleted during the reset simply fails to lock afterwards.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this, view, model] {
        m_expandedFeeds.clear();
        // A std::function is used because the lambda calls itself. It captures by reference, so it
        // must not outlive this slot.
        std::function<void(const QModelIndex&)> collect = [&](const QModelIndex& under) {
            for (int row = 0; row < model->rowCount(under); ++row) {
                const QModelIndex index = model->index(row, 0, under);
                if (!view->isExpanded(index))
                    continue;
                if (const FeedPtr feed = model->feedAt(index))
                    m_expandedFeeds.push_back(feed);
                collect(index);
            }
        };
        collect({});
    });
    // The collection groups are always reopened first. Then each recorded feed that still has an
    // index is opened, and the list is emptied so that the next reset starts fresh.
    connect(model, &QAbstractItemModel::modelReset, this, [this, view, model] {
        for (const auto kind : {CollectionGroupKind::collections, CollectionGroupKind::feeds}) {
            if (const QModelIndex index = model->collectionGroupIndex(kind); index.isValid())
                view->expand(index);
        }
        for (const auto& weak : m_expandedFeeds) {
            if (const QModelIndex index = model->indexForFeed(weak.lock()); index.isValid())
                view->expand(index);
        }
        m_expandedFeeds.clear();
        // A reset drops the selection without a word; the selected feed keeps its row.
        if (const FeedPtr feed = selectedFeed())
            selectFeed(feed, false);
    });
    // Expansions that the model asks for are passed straight to the view.
    connect(model, &FeedsOutlineViewDataController::expandRequested, view,
            [view](const QModelIndex& index) { view->expand(index); });
    // At construction the same two groups are opened, as after every reset.
    for (const auto kind : {CollectionGroupKind::collections, CollectionGroupKind::feeds}) {
        if (const QModelIndex index = model->collectionGroupIndex(kind); index.isValid())
            view->expand(index);
    }
}

// If a parent widget has already deleted the view, the QPointer is null and this delete does
// nothing. The model in m_dataController is destroyed after this body, with the other members.
FeedsBrowserFeedsViewController::~FeedsBrowserFeedsViewController() {
    // The view goes first: it must never outlive the model it shows.
    delete m_outlineView.data();
}

QWidget* FeedsBrowserFeedsViewController::view() {
    return m_outlineView;
}

FeedsOutlineView* FeedsBrowserFeedsViewController::outlineView() const {
    return m_outlineView;
}

FeedPtr FeedsBrowserFeedsViewController::selectedFeed() const {
    return m_selectedFeed.lock();
}

// Changes only the remembered feed and the Delete action. The view's selection is left untouched,
// so selection handlers can use this without moving the view again.
void FeedsBrowserFeedsViewController::setSelectedFeedQuietly(const FeedPtr& feed) {
    m_selectedFeed = feed;
    m_deleteAction->setEnabled(feed != nullptr);
}

// Moves the view only for a non-null feed that differs from the one already remembered. Passing
// the same feed, or nullptr, updates the record and the action but leaves the rows alone.
void FeedsBrowserFeedsViewController::setSelectedFeed(const FeedPtr& feed) {
    platform::assertMainThread();
    const FeedPtr previous = m_selectedFeed.lock();
    setSelectedFeedQuietly(feed);
    if (feed && feed != previous)
        selectFeed(feed, false);
}

// Returns without effect when the feed has no row or the view is gone.
void FeedsBrowserFeedsViewController::selectFeed(const FeedPtr& feed, bool extendSelection) {
    const QModelIndex index = m_dataController->indexForFeed(feed);
    if (!index.isValid() || !m_outlineView)
        return;
    // Open every group around it, outermost first, and the feed itself.
    std::vector<QModelIndex> chain;
    // chain[0] is the feed's own index and the rest are its ancestors up to the top.
    for (QModelIndex i = index; i.isValid(); i = i.parent())
        chain.push_back(i);
    // Only the ancestors decide whether the row is hidden. For a feed inside group B, which is
    // inside group A, the chain is [feed, B, A]. If B is closed, the loop below expands A, then B,
    // then the feed itself.
    bool isHidden = false;
    for (size_t i = 1; i < chain.size(); ++i)
        isHidden = isHidden || !m_outlineView->isExpanded(chain[i]);
    if (isHidden) {
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            m_outlineView->expand(*it);
    }
    // Rows makes the whole row selected. ClearAndSelect replaces the selection, while Select adds
    // to it.
    const auto command = extendSelection ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect;
    m_outlineView->selectionModel()->setCurrentIndex(index, command | QItemSelectionModel::Rows);
    m_outlineView->scrollTo(index);
}

void FeedsBrowserFeedsViewController::viewDidAppear() {
    // The reset's end reveals the selected feed again.
    m_dataController->reloadOutline();
}

bool FeedsBrowserFeedsViewController::eventFilter(QObject* watched, QEvent* event) {
    // The type first: the view's destructor sends events too, when it is no outline view any more.
    if (event->type() == QEvent::Show && watched == m_outlineView)
        viewDidAppear();
    return QObject::eventFilter(watched, event);
}

// The remembered feed is cleared first, so choosing a collection, a separator or an empty row
// leaves Delete disabled; only a feed row sets it again. The separator and feeds kinds call no
// responder at all, so the article list keeps what it showed before.
void FeedsBrowserFeedsViewController::showArticlesForSelection(const QModelIndex& index) {
    setSelectedFeedQuietly(nullptr);
    if (const auto kind = m_dataController->collectionKindAt(index)) {
        const CollectionEntityManager& collections = m_environment.collectionEntityManager;
        switch (*kind) {
        case CollectionItemKind::today:
            m_responder.showCollectionArticles(collections.todayCollectionEntity()->entities());
            break;
        case CollectionItemKind::unread:
            m_responder.showCollectionArticles(collections.unreadArticlesCollectionEntity()->entities());
            break;
        case CollectionItemKind::saved:
            m_responder.showSavedArticles(collections.savedArticlesCollectionEntity()->entities());
            break;
        case CollectionItemKind::separator:
        case CollectionItemKind::feeds:
            break;
        }
        return;
    }
    // A feed row selects that feed and shows its articles. Any other index that is not a
    // collection shows no feed.
    if (const FeedPtr feed = m_dataController->feedAt(index)) {
        setSelectedFeed(feed);
        m_responder.showFeed(feed);
        return;
    }
    m_responder.showFeed(nullptr);
}

// The remembered feed is cleared even when the feed passed in is null.
void FeedsBrowserFeedsViewController::removeFeed(const FeedPtr& feed) {
    platform::assertMainThread();
    setSelectedFeedQuietly(nullptr);
    if (!feed)
        return;
    // The view would move the selection to a neighbour of the removed row; the
    // list is emptied below, so nothing stays selected.
    if (m_outlineView)
        m_outlineView->selectionModel()->clear();
    // Deleting (not just taking out) stops every subscription inside a group too,
    // so none of them fetches or reports again. The announcement removes the row,
    // redraws the groups around it and runs the sync path.
    m_environment.feedsManager.deleteFeed(feed, feed->parent());
    // An empty collection leaves the article list blank after the removal.
    m_responder.showCollectionArticles({});
}

void FeedsBrowserFeedsViewController::reloadFeedItems(const FeedItemPtr& item) {
    m_dataController->refreshRow(item);
}

void FeedsBrowserFeedsViewController::deleteSelectedFeed() {
    if (const FeedPtr feed = selectedFeed()) {
        confirmRemoval(feed);
        return;
    }
    AlertPresenter::runSheetOrModal({localizedString(QStringLiteral("No feed selected!")),
                                     localizedString(QStringLiteral("Please select a feed to remove.")),
                                     {},
                                     QMessageBox::NoIcon});
}

// The answer may arrive after this controller or the feed is gone. The callback therefore holds a
// QPointer and a weak pointer, and it removes the feed only if both still exist and the first
// button, Yes, was chosen.
void FeedsBrowserFeedsViewController::confirmRemoval(const FeedPtr& feed) {
    const std::weak_ptr<Feed> weakFeed = feed;
    AlertPresenter::runSheetOrModal({removalQuestion(*feed),
                                     localizedString(QStringLiteral("This action cannot be undone.")),
                                     {QStringLiteral("Yes"), QStringLiteral("Cancel")},
                                     QMessageBox::NoIcon},
                                    [self = QPointer(this), weakFeed](int response) {
                                        const FeedPtr confirmed = weakFeed.lock();
                                        if (self && confirmed &&
                                            response == AlertPresenter::FirstButtonReturn)
                                            self->removeFeed(confirmed);
                                    });
}

// For a group, the subscriptions are counted through every nested group. For example, a group with
// two subscriptions and a subgroup holding one more gives 3, which produces "… and its 3 feeds?".
// A group that holds no subscriptions gives 0 and the plain question.
QString FeedsBrowserFeedsViewController::removalQuestion(const Feed& feed) {
    switch (feed.kind()) {
    case Feed::Kind::separator:
        return localizedString(QStringLiteral("Delete the separator?"));
    case Feed::Kind::item:
        return localizedString(QStringLiteral("Delete \u201c%1\u201d?")).arg(feed.name());
    case Feed::Kind::group:
        break;
    }
    // Every subscription inside goes with it, nested groups' too.
    int subscriptions = 0;
    std::function<void(const Feed&)> count = [&](const Feed& entry) {
        if (entry.kind() == Feed::Kind::item)
            ++subscriptions;
        else if (const auto* group = dynamic_cast<const FeedGroup*>(&entry))
            for (const FeedPtr& child : group->feeds())
                if (child)
                    count(*child);
    };
    count(feed);
    if (subscriptions == 0)
        return localizedString(QStringLiteral("Delete \u201c%1\u201d?")).arg(feed.name());
    if (subscriptions == 1)
        return localizedString(QStringLiteral("Delete \u201c%1\u201d and its feed?")).arg(feed.name());
    return localizedString(QStringLiteral("Delete \u201c%1\u201d and its %2 feeds?"))
        .arg(feed.name())
        .arg(subscriptions);
}

// Works from the view's selection, not from m_selectedFeed. Rows that are neither a FeedItem nor a
// FeedGroup open nothing, and a sheet whose function is empty is skipped.
void FeedsBrowserFeedsViewController::editFeed() {
    if (!m_outlineView)
        return;
    const QModelIndexList selected = m_outlineView->selectionModel()->selectedRows();
    const FeedPtr feed = selected.isEmpty() ? nullptr : m_dataController->feedAt(selected.front());
    if (const auto item = std::dynamic_pointer_cast<FeedItem>(feed)) {
        if (m_environment.showNewFeedItemWindow)
            m_environment.showNewFeedItemWindow(item);
    } else if (const auto group = std::dynamic_pointer_cast<FeedGroup>(feed)) {
        if (m_environment.showNewFeedGroupWindow)
            m_environment.showNewFeedGroupWindow(group);
    }
}

void FeedsBrowserFeedsViewController::showContextMenu(const QPoint& position) {
    // Separators cannot be selected, so Delete never reaches them: their rows offer it here.
    const FeedPtr feed = m_dataController->feedAt(m_outlineView->indexAt(position));
    if (!feed || feed->kind() != Feed::Kind::separator)
        return;
    // The menu is parented to the view and deletes itself when it closes. popup returns at once,
    // so the action holds the separator weakly in case it is removed before the click.
    auto* menu = new QMenu(m_outlineView);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(localizedString(QStringLiteral("Delete")), this,
                    [this, weak = std::weak_ptr<Feed>(feed)] {
                        if (const FeedPtr separator = weak.lock())
                            confirmRemoval(separator);
                    });
    // The position is in viewport coordinates, the same space indexAt used above, and is mapped to
    // the screen for the popup.
    menu->popup(m_outlineView->viewport()->mapToGlobal(position));
}
