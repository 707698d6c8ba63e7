/*
 * Shows the first-run welcome: an enlarged bold title, a wrapped message and a default button. The
 * button calls dismiss, which closes the window hosting the view. The window's own close handling
 * then calls windowDidClose, which runs the onDismiss callback.
 */
#include "browser/splash/splashviewcontroller.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/localizedstrings.h"

SplashViewController::SplashViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SplashViewController"));
    auto* title = new QLabel(localizedString(QStringLiteral("Welcome to Newsdrop")), this);
    QFont titleFont = title->font();
    // The title is 1.6 times the base size; for example, 10 pt becomes 16 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    // Both the message and the button text are looked up by key through localizedString.
    auto* text = new QLabel(localizedString(QStringLiteral("splashMessage")), this);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    auto* button = new QPushButton(localizedString(QStringLiteral("splashButton")), this);
    button->setObjectName(QStringLiteral("splashButton"));
    // As the default button, it is activated by Enter.
    button->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 28, 32, 24);
    layout->setSpacing(16);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    // Going through a lambda calls the virtual dismiss, so a subclass override runs.
    connect(button, &QPushButton::clicked, this, [this] { dismiss(); });
}

void SplashViewController::dismiss() {
    QWidget* shown = window();
    // Without a host window, window() returns this view itself; a hidden window is not closed
    // again.
    if (shown == this || !shown->isVisible())
        return;
    shown->close();
}

void SplashViewController::windowDidClose() {
    // An unset callback does nothing; the callback is kept after it runs.
    if (m_onDismiss)
        m_onDismiss();
}
