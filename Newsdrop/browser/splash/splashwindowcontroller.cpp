#include "browser/splash/splashwindowcontroller.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "browser/splash/splashviewcontroller.h"

SplashWindowController::SplashWindowController(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_content(new SplashViewController(this)) {
    setObjectName(QStringLiteral("SplashWindowController"));
    setWindowTitle(QStringLiteral("Newsdrop"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_content);
    setFixedWidth(420);
}

void SplashWindowController::showWindow() {
    adjustSize();
    if (!isVisible()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = rect();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    show();
    raise();
    activateWindow();
}

void SplashWindowController::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // A close of a window already hidden is no dismissal, nor is the program's end
    // closing its windows: the first run then goes on at the next start.
    if (event->isAccepted() && isVisible() && !QCoreApplication::closingDown()) {
        hide();
        m_content->windowDidClose();
    }
}
