#pragma once

#include <QColor>
#include <QColorDialog>
#include <QPointer>
#include <QPushButton>

// A button that shows a colour swatch and lets the user pick another colour in a
// colour dialog; `colorChanged` follows only the user's choice.
class ColorWell : public QPushButton {
    Q_OBJECT
  public:
    explicit ColorWell(const QColor& color, QWidget* parent = nullptr);

    [[nodiscard]] const QColor& color() const { return m_color; }
    // Shows `color` without reporting a change.
    void setColor(const QColor& color);
    // The dialog while it is open.
    [[nodiscard]] QColorDialog* dialog() const { return m_dialog; }

  signals:
    void colorChanged(const QColor& color);

  private:
    void openDialog();
    void updateSwatch();

    QColor m_color;
    QPointer<QColorDialog> m_dialog;
};
