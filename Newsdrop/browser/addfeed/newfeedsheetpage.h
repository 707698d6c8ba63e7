#pragma once

#include <QWidget>

// A page of the shared new-feed window. The window runs the page's cancel() for
// every way of closing it other than the page's own buttons.
class NewFeedSheetPage : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;

    virtual void cancel() = 0;

  protected:
    // The page's title, and its window's.
    void setSheetTitle(const QString& title);
    // Each showing of the window; a page fills its fields here.
    virtual void viewWillAppear() {}
    virtual void viewDidDisappear() {}
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

// Closes the sheet or dialog showing `view`: a dialog ends with done(), any other
// window is closed.
void dismissSheet(QWidget& view, int result = 0);
