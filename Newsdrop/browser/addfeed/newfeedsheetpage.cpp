#include "browser/addfeed/newfeedsheetpage.h"

#include <QDialog>
#include <QPushButton>
#include <QShowEvent>

void NewFeedSheetPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The pages share one window: the OK of the page shown is its default button.
    // Made before the page was in the window, OK could not claim that role then.
    if (auto* ok = findChild<QPushButton*>(QStringLiteral("okButton"), Qt::FindDirectChildrenOnly))
        ok->setDefault(true);
    // A window restored by the desktop is the same showing.
    if (!event->spontaneous())
        viewWillAppear();
}

void NewFeedSheetPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        viewDidDisappear();
}

void NewFeedSheetPage::setSheetTitle(const QString& title) {
    setWindowTitle(title);
    if (window() != this)
        window()->setWindowTitle(title);
}

void dismissSheet(QWidget& view, int result) {
    QWidget* window = view.window();
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->done(result);
    else
        window->close();
}
