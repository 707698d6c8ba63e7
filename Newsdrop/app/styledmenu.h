#pragma once

#include <QColor>
#include <QMenu>

class QAction;

// A menu that draws an item's text in the colour set with setItemTextColor(); QMenu
// itself takes item colours only from the style. Panels that draw exported menus
// themselves show the plain text.
class StyledMenu : public QMenu {
    Q_OBJECT
  public:
    using QMenu::QMenu;

    static void setItemTextColor(QAction* item, const QColor& color);
    [[nodiscard]] static QColor itemTextColor(const QAction& item); // invalid when none

  protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};
