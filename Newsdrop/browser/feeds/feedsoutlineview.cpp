#include "browser/feeds/feedsoutlineview.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <utility>

#include "browser/feeds/feedsoutlineitemdelegate.h"
#include "browser/feeds/feedsoutlineviewdatacontroller.h"

FeedsOutlineView::FeedsOutlineView(QWidget* parent) : QTreeView(parent) {
    setHeaderHidden(true);
    setUniformRowHeights(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setExpandsOnDoubleClick(false);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setItemDelegate(new FeedsOutlineItemDelegate(this));
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void FeedsOutlineView::setDataController(FeedsOutlineViewDataController* dataController) {
    m_dataController = dataController;
    setModel(dataController);
}

void FeedsOutlineView::mousePressEvent(QMouseEvent* event) {
    m_pressedAt = event->position().toPoint();
    m_pressedIndex = indexAt(m_pressedAt);
    m_draggedUnselectable = false;
    QTreeView::mousePressEvent(event);
}

void FeedsOutlineView::mouseMoveEvent(QMouseEvent* event) {
    // The view drags only selected rows: from a separator's row, which cannot be
    // selected, the move would rubber-band select the rows below instead.
    const bool fromUnselectableRow = m_pressedIndex.isValid() && m_dataController &&
                                     (m_dataController->flags(m_pressedIndex) & Qt::ItemIsDragEnabled) &&
                                     !(m_dataController->flags(m_pressedIndex) & Qt::ItemIsSelectable);
    if (m_draggedUnselectable)
        return;
    if (fromUnselectableRow && (event->buttons() & Qt::LeftButton)) {
        if ((event->position().toPoint() - m_pressedAt).manhattanLength() >=
            QApplication::startDragDistance()) {
            m_draggedUnselectable = true;
            startDrag(Qt::MoveAction);
            m_pressedIndex = QPersistentModelIndex();
        }
        return;
    }
    QTreeView::mouseMoveEvent(event);
}

void FeedsOutlineView::mouseReleaseEvent(QMouseEvent* event) {
    // The view would select the row under the release, as after a click on nothing.
    if (std::exchange(m_draggedUnselectable, false)) {
        event->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void FeedsOutlineView::startDrag(Qt::DropActions supportedActions) {
    (void)supportedActions;
    if (!m_dataController)
        return;
    QModelIndex index = m_pressedIndex;
    if (!index.isValid())
        index = currentIndex();
    const FeedPtr feed = m_dataController->feedAt(index);
    if (!feed || !(m_dataController->flags(index) & Qt::ItemIsDragEnabled))
        return;
    QMimeData* marker = m_dataController->mimeData({index});
    if (!marker)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(marker);
    drag->setPixmap(viewport()->grab(visualRect(index)));
    m_dataController->setDraggedFeeds({feed});
    drag->exec(Qt::MoveAction);
    m_dataController->setDraggedFeeds({});
}
