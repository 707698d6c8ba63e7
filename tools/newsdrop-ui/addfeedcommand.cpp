// newsdrop-ui add-feed: types an address into the add-feed sheet, presses OK and
// prints what came of it: the subscriptions added, the picker's rows, or the alert.
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "browser/addfeed/newfeedgroupviewcontroller.h"
#include "browser/addfeed/newfeeditemviewcontroller.h"
#include "browser/addfeed/newfeedwindowcontroller.h"
#include "model/feedsmanager.h"
#include "platform/notificationcenter.h"
#include "uicommand.h"

namespace {

void printLine(const QString& line) {
    // Flushed at once, so lines keep their order relative to standard error and are not lost when
    // the loop quits.
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Takes a screenshot only when a prefix was given. A prefix "out" and the name "sheet" give
// out-sheet.png, and a failed save is ignored.
void shoot(QWidget& widget, const QString& prefix, const char* name) {
    if (!prefix.isEmpty())
        (void)saveScreenshot(widget,
                             prefix + QLatin1Char('-') + QLatin1String(name) + QStringLiteral(".png"));
}

void click(QWidget& parent, const char* name) {
    // Does nothing when no button has that object name.
    if (auto* button = parent.findChild<QPushButton*>(QString::fromLatin1(name)))
        button->click();
}

int run(const QStringList& given) {
    QStringList arguments = given;
    const QString ticks = takeOption(arguments, QStringLiteral("--tick"));
    const QString screenshots = takeOption(arguments, QStringLiteral("--shot"));
    if (arguments.size() != 1) {
        std::fputs("usage: newsdrop-ui add-feed URL [--tick 0,2] [--shot PREFIX]\n", stderr);
        return 2;
    }
    QList<int> tickedRows;
    // "--tick 0,2" ticks rows 0 and 2; empty parts are skipped, and text that is not a number
    // becomes row 0 through toInt.
    for (const QString& row : ticks.split(QLatin1Char(','), Qt::SkipEmptyParts))
        tickedRows << row.trimmed().toInt();

    FeedsManager manager;
    platform::NotificationCenter center;
    int exitCode = 0;
    bool isFinishing = false;
    // Only the first call counts, so a late timeout or alert cannot change an exit code that was
    // already chosen.
    const auto finish = [&](int code) {
        if (isFinishing)
            return;
        isFinishing = true;
        exitCode = code;
        // Let the closing dialogs and alerts settle before leaving.
        QTimer::singleShot(50, qApp, &QCoreApplication::quit);
    };
    // The save callback prints "library saved". The alert callback prints both texts and shows the
    // alert, then 300 ms later screenshots any visible message box and the sheet, and ends the run
    // with 1.
    NewFeedEnvironment environment{
        manager, center, [] { printLine(QStringLiteral("library saved")); },
        [&](const AlertPresenter::Alert& alert, SheetAlertMode mode, QWidget* viewWindow) {
            printLine(QStringLiteral("alert: %1").arg(alert.messageText));
            printLine(QStringLiteral("  %1").arg(alert.informativeText));
            presentSheetAlert(alert, mode, viewWindow);
            QTimer::singleShot(300, qApp, [&] {
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                        shoot(*box, screenshots, "alert");
                }
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    if (widget->objectName() == QLatin1String("NewFeedWindowController") &&
                        widget->isVisible())
                        shoot(*widget, screenshots, "sheet-after");
                }
                finish(1);
            });
        }};
    auto* itemPage = new NewFeedItemViewController(environment);
    // The second factory gives no page, so only the subscription kind of the sheet can be shown.
    NewFeedWindowController window({[itemPage] { return itemPage; }, [] { return nullptr; }});
    window.setKind(NewFeedWindowController::Kind::item());
    window.showChildViewController();
    window.present(nullptr);
    // Expects the page to have a line edit with this object name; it is used without a null check.
    itemPage->findChild<QLineEdit*>(QStringLiteral("urlTextField"))->setText(arguments.first());
    shoot(window, screenshots, "sheet");

    // When the sheet closes, an empty manager means "nothing added" and exit 1. Otherwise every
    // feed is printed, with an address for subscriptions and an empty address for other kinds.
    QObject::connect(&window, &QDialog::finished, &window, [&] {
        if (isFinishing)
            return;
        if (manager.feeds().empty()) {
            printLine(QStringLiteral("nothing added"));
            finish(1);
            return;
        }
        for (const FeedPtr& feed : manager.feeds()) {
            const auto item = std::dynamic_pointer_cast<FeedItem>(feed);
            printLine(QStringLiteral("added: %1 <%2>")
                          .arg(feed->name(), item ? item->vellumSession().url().toString() : QString()));
        }
        finish(0);
    });
    // The picker shows up once the page's links are known.
    auto pickerCheck = std::make_unique<QTimer>();
    // Checks every 100 ms until the picker is visible, then stops for good. It ticks the requested
    // rows and prints each row with its mark. It presses OK when rows were ticked and Cancel when
    // none were. It expects feedItems() to follow the model's row order.
    QObject::connect(pickerCheck.get(), &QTimer::timeout, &window, [&, timer = pickerCheck.get()] {
        FeedsPickerViewController* picker = itemPage->feedsPicker();
        if (!picker || !picker->isVisible())
            return;
        timer->stop();
        QStandardItemModel& model = *picker->model();
        for (int row = 0; row < model.rowCount(); ++row) {
            if (tickedRows.contains(row))
                model.item(row)->setCheckState(Qt::Checked);
            printLine(
                QStringLiteral("picker row %1: [%2] %3 <%4>")
                    .arg(row)
                    .arg(model.item(row)->checkState() == Qt::Checked ? QLatin1Char('x') : QLatin1Char(' '))
                    .arg(model.item(row)->text(),
                         picker->feedItems()[size_t(row)]->vellumSession().url().toString()));
        }
        shoot(*picker, screenshots, "picker");
        click(*picker, tickedRows.isEmpty() ? "cancelButton" : "okButton");
    });
    pickerCheck->start(100);
    // A run without a result ends after 30 seconds with exit code 1.
    QTimer::singleShot(30000, qApp, [&] {
        printLine(QStringLiteral("no answer within 30 seconds"));
        finish(1);
    });
    // Pressing OK starts probing the address; the "probing" screenshot is taken only while the
    // progress indicator is running.
    click(*itemPage, "okButton");
    if (itemPage->isProgressRunning())
        shoot(window, screenshots, "probing");
    QApplication::exec();
    window.hide();
    // The window is hidden and the added subscriptions are stopped before returning.
    manager.stopSubscriptions(manager.feeds());
    return exitCode;
}

const bool registered = registerUiCommand({"add-feed", "URL [--tick 0,2] [--shot PREFIX]", &run});

} // namespace
