/*
 * Draws the well's current colour as its button icon and opens one non-modal colour dialog on
 * click. A valid chosen colour is stored, redrawn and reported through colorChanged, while
 * setColor only stores and redraws.
 */
#include "browser/preferences/colorwell.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

ColorWell::ColorWell(const QColor& color, QWidget* parent) : QPushButton(parent), m_color(color) {
    setIconSize(QSize(36, 14));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateSwatch();
    connect(this, &QPushButton::clicked, this, &ColorWell::openDialog);
}

void ColorWell::setColor(const QColor& color) {
    m_color = color;
    updateSwatch();
}

void ColorWell::openDialog() {
    // A second click brings the open dialog forward instead of making another; the QPointer turns
    // null once the dialog deletes itself on close.
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    m_dialog = new QColorDialog(m_color, this);
    m_dialog->setOption(QColorDialog::ShowAlphaChannel);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_dialog, &QColorDialog::colorSelected, this, [this](const QColor& chosen) {
        if (!chosen.isValid())
            return;
        setColor(chosen);
        emit colorChanged(chosen);
    });
    // Without a nested event loop: the menu may rebuild while the dialog is open.
    m_dialog->open();
}

void ColorWell::updateSwatch() {
    // The pixmap is sized in device pixels but painted in logical units, so a ratio of 2 gives a
    // 72 by 28 image for the 36 by 14 icon.
    QPixmap swatch(iconSize() * devicePixelRatioF());
    swatch.setDevicePixelRatio(devicePixelRatioF());
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    const QRectF rect(QPointF(0, 0), QSizeF(iconSize()));
    // A checkerboard under the colour shows how transparent it is.
    painter.fillRect(rect, Qt::white);
    painter.fillRect(rect, QBrush(Qt::lightGray, Qt::Dense4Pattern));
    painter.fillRect(rect, m_color);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.end();
    setIcon(QIcon(swatch));
}
