/*
 * Checks AlertPresenter's alerts, which are QMessageBox windows. runSheetOrModal returns the box
 * at once and reports the answer later through a callback, with 1000 for the first button and
 * counting up; runModal and beginSheet fix the mode instead of choosing it from the active window.
 * After each click the tests drain events, because the answer and the deletion of the box arrive
 * through the event loop, and a QPointer to the box turns null once it is deleted. The last test
 * checks that a short alert is wide enough for its title.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>

#include "support/alerttestsupport.h"
#include "ui/alertpresenter.h"
#include "support/eventloop.h"

TEST(AlertPresenter, AnswersByTheButtonClickedWhateverItsPlace) {
    const AlertPresenter::Alert alert{
        "Save changes?", "They are lost otherwise.", {"Save", "Cancel", "Don't Save"}};
    // The answer is 1000 plus the button's place in the alert's list, whatever its text: Save
    // 1000, Cancel 1001, Don't Save 1002.
    const struct Row {
        const char* name;
        const char* clicked; // none: the box is closed by its window
        int response;
    } rows[] = {
        {"first", "Save", 1000},
        {"second", "Cancel", 1001},
        {"third", "Don't Save", 1002},
        {"closed: the Cancel button", nullptr, 1001},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<int> responses;
        QPointer<QMessageBox> box =
            AlertPresenter::runSheetOrModal(alert, [&](int response) { responses.push_back(response); });
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->isVisible());
        EXPECT_TRUE(responses.empty()); // it returns at once, before any answer
        // A null button name means closing the window, which must answer as the Cancel button,
        // 1001.
        if (row.clicked)
            click(*box, row.clicked);
        else
            box->close();
        testsupport::drainEvents();
        EXPECT_EQ(responses, std::vector<int>{row.response});
        // The QPointer is null, so the box deleted itself once it answered.
        EXPECT_FALSE(box); // gone after its answer
    }
}

TEST(AlertPresenter, WindowModalOnTheActiveWindowElseApplicationModal) {
    const AlertPresenter::Alert alert{"Message", "", {"OK"}};
    {
        // No window is active yet, so the box gets no parent and blocks the whole application.
        QPointer<QMessageBox> box = AlertPresenter::runSheetOrModal(alert);
        EXPECT_EQ(box->parentWidget(), nullptr);
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        click(*box, "OK");
        testsupport::drainEvents();
    }
    QWidget window;
    window.show();
    window.activateWindow();
    // Activation goes through the window system, so the test waits for it rather than assuming it
    // happened at once.
    ASSERT_TRUE(testsupport::waitUntil([&] { return QApplication::activeWindow() == &window; }));
    int response = 0;
    QPointer<QMessageBox> box =
        AlertPresenter::runSheetOrModal(alert, [&](int answer) { response = answer; });
    EXPECT_EQ(box->parentWidget(), &window);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    click(*box, "OK");
    testsupport::drainEvents();
    EXPECT_EQ(response, 1000);
}

TEST(AlertPresenter, ModalAndSheetKeepTheirModeWhicheverWindowIsActive) {
    const AlertPresenter::Alert alert{"Message", "", {"OK"}};
    QWidget active;
    active.show();
    active.activateWindow();
    ASSERT_TRUE(testsupport::waitUntil([&] { return QApplication::activeWindow() == &active; }));
    QWidget sheetWindow;
    sheetWindow.show();

    // A window is active, yet runModal still makes an unparented, application-modal box.
    QPointer<QMessageBox> modal = AlertPresenter::runModal(alert);
    EXPECT_EQ(modal->parentWidget(), nullptr);
    EXPECT_EQ(modal->windowModality(), Qt::ApplicationModal);
    click(*modal, "OK");

    int response = 0;
    // beginSheet attaches to the window it is given, not to the active one.
    QPointer<QMessageBox> sheet =
        AlertPresenter::beginSheet(alert, &sheetWindow, [&](int answer) { response = answer; });
    EXPECT_EQ(sheet->parentWidget(), &sheetWindow);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    click(*sheet, "OK");
    testsupport::drainEvents();
    EXPECT_EQ(response, 1000);
}

TEST(AlertPresenter, AShortAlertIsWideEnoughForItsTitleAndATitleBarsButtons) {
    const QString name = QApplication::applicationDisplayName();
    // A long display name is set for the test and restored at its end.
    QApplication::setApplicationDisplayName(QStringLiteral("Newsdrop Feed Reader"));
    for (const AlertPresenter::Alert& alert :
         {AlertPresenter::Alert{"OK?", {}, {}}, AlertPresenter::Alert{"Gone", "Yes.", {"Yes", "No"}}}) {
        SCOPED_TRACE(alert.messageText.toStdString());
        QPointer<QMessageBox> box = AlertPresenter::runModal(alert);
        // Events are drained so the box has its final size before it is measured.
        testsupport::drainEvents();
        QFont bold = box->font();
        bold.setBold(true);
        // A title bar's icon and three buttons take well over 100 pixels.
        EXPECT_GE(box->width(), QFontMetrics(bold).horizontalAdvance(box->windowTitle()) + 120)
            << box->width();
        box->close();
        testsupport::drainEvents();
    }
    QApplication::setApplicationDisplayName(name);
}
