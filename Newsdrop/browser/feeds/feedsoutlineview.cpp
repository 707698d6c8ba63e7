#include "browser/feeds/feedsoutlineview.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>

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
    m_pressedIndex = indexAt(event->position().toPoint());
    QTreeView::mousePressEvent(event);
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
