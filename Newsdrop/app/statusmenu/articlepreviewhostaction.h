#pragma once

#include <QPointer>
#include <QWidgetAction>

// The menu item that hosts the shared preview view while its submenu is open. It
// lends the view to the menu and takes it back, never deleting it (QWidgetAction
// would delete the widgets it made).
class ArticlePreviewHostAction : public QWidgetAction {
    Q_OBJECT
  public:
    ArticlePreviewHostAction(QWidget* view, QObject* parent);
    ~ArticlePreviewHostAction() override;

  protected:
    QWidget* createWidget(QWidget* parent) override;
    void deleteWidget(QWidget* widget) override;

  private:
    QPointer<QWidget> m_view;
};
