/*
 * Builds a two-level splitter: the sidebar beside an inner splitter that holds the article list
 * and the article pane. It sets their starting sizes and stretch, and it saves or restores both
 * dividers as a single blob.
 */
#include "browser/feeds/feedsbrowsersplitviewcontroller.h"

#include <QDataStream>
#include <QIODevice>

FeedsBrowserSplitViewController::FeedsBrowserSplitViewController(QWidget* sidebar, QWidget* articleList,
                                                                 QWidget* articlePane, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent), m_articlesSplitView(new QSplitter(Qt::Horizontal)) {
    setChildrenCollapsible(false);
    m_articlesSplitView->setChildrenCollapsible(false);
    addWidget(sidebar);
    m_articlesSplitView->addWidget(articleList);
    m_articlesSplitView->addWidget(articlePane);
    addWidget(m_articlesSplitView);
    // As the window grows, the sidebar keeps its width and the inner split takes the gain, shared
    // about 2:3 between the list and the pane.
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
    m_articlesSplitView->setStretchFactor(0, 2);
    m_articlesSplitView->setStretchFactor(1, 3);
    setSizes({220, 980});
    m_articlesSplitView->setSizes({380, 600});
}

QByteArray FeedsBrowserSplitViewController::saveDividers() const {
    QByteArray state;
    QDataStream out(&state, QIODevice::WriteOnly);
    // The outer state is written first, and restoreDividers reads it back in the same order.
    out << saveState() << m_articlesSplitView->saveState();
    return state;
}

void FeedsBrowserSplitViewController::restoreDividers(const QByteArray& state) {
    QDataStream in(state);
    QByteArray outer;
    QByteArray inner;
    in >> outer >> inner;
    // A short or foreign blob leaves both splitters at their current sizes.
    if (in.status() != QDataStream::Ok)
        return;
    restoreState(outer);
    m_articlesSplitView->restoreState(inner);
}
