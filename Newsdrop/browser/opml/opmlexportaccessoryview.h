#pragma once

#include <QPointer>
#include <QWidget>

class QButtonGroup;

// The export panel's options: a flat list of subscriptions, or one that keeps the
// groups. `exportStackView` holds the two radio buttons (flat list first); its
// layout's items are the arranged subviews the panel reads. Main thread only.
class OPMLExportAccessoryView : public QWidget {
    Q_OBJECT
  public:
    explicit OPMLExportAccessoryView(QWidget* parent = nullptr);

    [[nodiscard]] QWidget* containerView() const { return m_containerView; }
    // Null once the stack is gone.
    [[nodiscard]] QWidget* exportStackView() const { return m_exportStackView; }

    // Of the first two arranged subviews, the first that is a ticked button decides:
    // the second keeps the groups; the first, none, or no stack gives a flat list.
    [[nodiscard]] bool keepsGroups() const;

  private:
    void setUp();

    QWidget* m_containerView = nullptr;
    QPointer<QWidget> m_exportStackView;
    QButtonGroup* m_exportFormatGroup = nullptr;
};
