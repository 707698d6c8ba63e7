#include "ui/alertpresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <algorithm>
#include <memory>
#include <vector>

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
