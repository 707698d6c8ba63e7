#pragma once

#include <QColor>
#include <QMenu>

class QAction;

// The menu of every status menu level. Beyond QMenu it:
// - draws an item's text in the colour set with setItemTextColor() (QMenu takes
//   item colours only from the style; panels that draw exported menus themselves
//   show the plain text);
// - marks a checked item that has an icon with a bullet in the icon, since the
//   styles draw that check as a faint frame around the icon;
// - lets an item made choosable with setChoosableWithSubmenu() run its action on a
//   click or Return although it has a submenu (QMenu only opens the submenu); the
//   chosen item's submenu is taken off, for its owner to make again;
// - scrolls instead of breaking into columns when taller than the screen;
// - gives its items exact texts in the menu Qt exports over D-Bus (menutext.h).
class StyledMenu : public QMenu {
    Q_OBJECT
  public:
    explicit StyledMenu(QWidget* parent = nullptr);

    static void setItemTextColor(QAction* item, const QColor& color);
    [[nodiscard]] static QColor itemTextColor(const QAction& item); // invalid when none
    static void setChoosableWithSubmenu(QAction* item);
    [[nodiscard]] static bool isChoosableWithSubmenu(const QAction& item);

  protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
    void actionEvent(QActionEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // Runs QMenu's handling of the event with `item`'s submenu taken off, so it
    // chooses the item the way it chooses any item without one.
    template <typename Handle> void chooseDespiteSubmenu(QAction* item, Handle handle);
};

// The icon a checked item shows in menus Qt draws: `icon` with a bullet of `color`.
[[nodiscard]] QIcon iconWithBullet(const QIcon& icon, const QColor& color, int size);
