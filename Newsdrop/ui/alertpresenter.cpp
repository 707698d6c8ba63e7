#include "ui/alertpresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QPushButton>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Qt sizes a box for its title with a small allowance that a window manager's title
// bar (icon, buttons, a bolder font) overruns, so a short alert showed "New…rop". A
// strut in the box's own layout, which the box sizes itself to, keeps the title whole.
// Setting texts rebuilds that layout: this comes after them.
void keepTitleInSight(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int decorations = 180;
    const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + decorations;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                  1, grid->columnCount());
}

} // namespace

QMessageBox* AlertPresenter::runSheetOrModal(const Alert& alert,
                                             std::function<void(int response)> completion) {
    return beginSheet(alert, QApplication::activeWindow(), std::move(completion));
}

QMessageBox* AlertPresenter::runModal(const Alert& alert, std::function<void(int response)> completion) {
    return beginSheet(alert, nullptr, std::move(completion));
}

QMessageBox* AlertPresenter::beginSheet(const Alert& alert, QWidget* window,
                                        std::function<void(int response)> completion) {
    auto* box = new QMessageBox(alert.icon, QApplication::applicationDisplayName(), alert.messageText,
                                QMessageBox::NoButton, window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(alert.informativeText);
    keepTitleInSight(*box);
    const QStringList titles =
        alert.buttonTitles.isEmpty() ? QStringList{QStringLiteral("OK")} : alert.buttonTitles;
    std::vector<QAbstractButton*> buttons;
    for (const QString& title : titles.mid(0, 3)) {
        // The roles only place the buttons; the answer comes from the button itself.
        const bool isCancel = title == QLatin1String("Cancel");
        QPushButton* button = box->addButton(
            title, buttons.empty() ? QMessageBox::AcceptRole
                                   : (isCancel ? QMessageBox::RejectRole : QMessageBox::ActionRole));
        if (isCancel)
            box->setEscapeButton(button);
        buttons.push_back(button);
    }
    box->setDefaultButton(static_cast<QPushButton*>(buttons.front()));
    auto done = std::make_shared<bool>(false);
    QObject::connect(box, &QDialog::finished, box, [box, buttons, done, completion = std::move(completion)] {
        if (*done)
            return;
        *done = true;
        // A box closed without a button (closed by its window) answers with its escape button.
        QAbstractButton* clicked = box->clickedButton() ? box->clickedButton() : box->escapeButton();
        const auto found = std::find(buttons.begin(), buttons.end(), clicked);
        const int index = found == buttons.end() ? int(buttons.size()) - 1 : int(found - buttons.begin());
        if (completion)
            completion(FirstButtonReturn + index);
    });
    if (window) {
        box->open();
    } else {
        // open() always makes a box window-modal, which without a parent blocks nothing.
        box->setWindowModality(Qt::ApplicationModal);
        box->show();
    }
    box->raise();
    box->activateWindow();
    return box;
}
