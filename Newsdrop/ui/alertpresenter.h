#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

// Shows an alert without a nested event loop: window-modal on the active window
// when there is one, application-modal otherwise, and returns at once. The
// completion gets 1000 for the first button given, 1001 for the second, 1002 for
// the third, whichever place the desktop's button order gives them.
// A nested loop (exec()) would let a menu rebuild delete the action still running.
class AlertPresenter {
  public:
    enum Response : int { FirstButtonReturn = 1000, SecondButtonReturn = 1001, ThirdButtonReturn = 1002 };

    struct Alert {
        QString messageText;
        QString informativeText;
        QStringList buttonTitles; // first to third; none gives one "OK"
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };

    // The box shown; it deletes itself after its answer. The completion runs once,
    // after the box has closed.
    static QMessageBox* runSheetOrModal(const Alert& alert,
                                        std::function<void(int response)> completion = {});
    // The same, always application-modal.
    static QMessageBox* runModal(const Alert& alert, std::function<void(int response)> completion = {});
    // The same, window-modal on `window`; application-modal without one.
    static QMessageBox* beginSheet(const Alert& alert, QWidget* window,
                                   std::function<void(int response)> completion = {});
};
