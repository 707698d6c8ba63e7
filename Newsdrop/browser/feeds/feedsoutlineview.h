#pragma once

#include <QPersistentModelIndex>
#include <QTreeView>

class FeedsOutlineViewDataController;

// The sidebar's tree. A drag is started here rather than by the view's own code,
// which would remove the source rows again after a move that the library has
// already made; the model keeps the dragged feeds for the length of the drag.
class FeedsOutlineView : public QTreeView {
    Q_OBJECT
  public:
    explicit FeedsOutlineView(QWidget* parent = nullptr);

    void setDataController(FeedsOutlineViewDataController* dataController);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

  private:
    FeedsOutlineViewDataController* m_dataController = nullptr;
    // Separators cannot be selected, yet can be dragged: the row under the press.
    QPersistentModelIndex m_pressedIndex;
    QPoint m_pressedAt;
    // A separator's drag ended the press: its release selects nothing.
    bool m_draggedUnselectable = false;
};
