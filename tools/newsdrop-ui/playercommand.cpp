// newsdrop-ui player URL [--shot OUT.png]: the media window playing one address.
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWidget>
#include <cstdio>

#include "app/storyboardregistry.h"
#include "browser/media/mediaplayerwindowcontroller.h"
#include "uicommand.h"

namespace {

// Long enough for a loopback file to load and play for a moment.
constexpr int shotDelayMs = 3000;

// Writes one compact JSON line and flushes it at once, so a reader of the pipe gets it even though
// the window is closed right after.
void printJson(const QJsonObject& object) {
    std::printf("%s\n", QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

// The "time" and "controls" keys appear only when children named "timeLabel" and "playButton"
// exist. Every visible message box among the top-level widgets is checked, and a later one
// overwrites an earlier one's "alert".
void printState(QWidget& window) {
    QJsonObject state{{"title", window.windowTitle()}};
    if (auto* time = window.findChild<QLabel*>(QStringLiteral("timeLabel")))
        state.insert("time", time->text());
    if (auto* button = window.findChild<QToolButton*>(QStringLiteral("playButton")))
        state.insert("controls", button->isEnabled());
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            state.insert("alert", box->text() + QLatin1Char(' ') + box->informativeText());
    }
    printJson(state);
}

// Without --shot, runs until the window is hidden. With --shot, after shotDelayMs it prints the
// state, saves the picture, closes the window and quits, returning 1 only if the save failed.
int run(const QStringList& givenArguments) {
    QStringList arguments = givenArguments;
    const QString shot = takeOption(arguments, QStringLiteral("--shot"));
    if (arguments.size() != 1) {
        std::fputs("usage: newsdrop-ui player URL [--shot OUT.png]\n", stderr);
        return 2;
    }
    const QUrl url = QUrl::fromUserInput(arguments.front());
    MediaPlayerWindowController* controller = storyboard::sharedMediaPlayerWindowController();
    controller->setUrl(url);
    controller->window()->setWindowTitle(url.fileName());
    controller->showWindow();
    if (shot.isEmpty()) {
        // A tool window does not count as the last window: watch it instead.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, qApp, [controller] {
            if (!controller->window()->isVisible())
                QApplication::quit();
        });
        // Polls every 200 ms. The timer lives on this stack frame, which stays alive until exec
        // returns.
        watch.start(200);
        return QApplication::exec();
    }
    int status = 0;
    // Captures by reference; `status` and `shot` stay valid because exec below blocks until this
    // callback has quit the loop.
    QTimer::singleShot(shotDelayMs, qApp, [&] {
        printState(*controller->window());
        if (!saveScreenshot(*controller->window(), shot))
            status = 1;
        controller->window()->close();
        QApplication::quit();
    });
    QApplication::exec();
    return status;
}

const bool registered = registerUiCommand({"player", "URL [--shot OUT.png]", &run});

} // namespace
