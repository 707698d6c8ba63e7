#pragma once

#include <QAction>
#include "app/statusmenu/styledmenu.h"
#include <memory>

// Makes and fills one item of the status menu and owns it together with its
// submenu, so both go away with the representation and a rebuild leaves nothing
// behind. The parent (the manager or a group's representation) holds it as long
// as the menu shows the item.
class MenuItemRepresentation {
  public:
    MenuItemRepresentation();
    virtual ~MenuItemRepresentation();
    MenuItemRepresentation(const MenuItemRepresentation&) = delete;
    MenuItemRepresentation& operator=(const MenuItemRepresentation&) = delete;

    [[nodiscard]] QAction* menuItem() const { return m_menuItem.get(); }
    [[nodiscard]] QMenu* submenu() const { return m_submenu.get(); }

    // Rebuilds title, image and submenu.
    virtual void update() {}

  protected:
    void replaceMenuItem(std::unique_ptr<QAction> item) { m_menuItem = std::move(item); }

  private:
    // Declared first so it is destroyed last: the item refers to it.
    std::unique_ptr<StyledMenu> m_submenu;
    std::unique_ptr<QAction> m_menuItem;
};

using MenuItemRepresentationPtr = std::unique_ptr<MenuItemRepresentation>;

// A separator line where the library has a separator.
class FeedSeparatorMenuItemRepresentation : public MenuItemRepresentation {
  public:
    FeedSeparatorMenuItemRepresentation();
};
