/*
 * Resizes the window to fit its contents, then centres that size in the primary screen's available
 * area; with no primary screen it is only resized.
 */
#include "browser/centredwindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void centreOnScreen(QWidget& window) {
    window.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window.rect();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}
