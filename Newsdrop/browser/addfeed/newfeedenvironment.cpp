/*
 * Maps each sheet alert mode onto one AlertPresenter call: a program-wide modal run, a sheet on
 * the given window, or AlertPresenter's own sheet-or-modal choice.
 */
#include "browser/addfeed/newfeedenvironment.h"

#include <QApplication>

void presentSheetAlert(const AlertPresenter::Alert& alert, SheetAlertMode mode, QWidget* viewWindow) {
    switch (mode) {
    case SheetAlertMode::applicationModal:
        AlertPresenter::runModal(alert);
        break;
    case SheetAlertMode::sheetOnViewWindow:
        AlertPresenter::beginSheet(alert, viewWindow);
        break;
    case SheetAlertMode::sheetOnKeyWindow:
        AlertPresenter::runSheetOrModal(alert);
        break;
    }
}
