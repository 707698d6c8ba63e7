#include "browser/splash/splashwindowcontroller.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QVBoxLayout>

#include "browser/centredwindow.h"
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
    if (!isVisible())
        centreOnScreen(*this);
    else
        adjustSize();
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
