/*
 * Builds the base item as an action that opens its own submenu. The separator swaps that action
 * for a bare separator action, and the submenu stays unused.
 */
#include "app/statusmenu/menuitemrepresentation.h"

MenuItemRepresentation::MenuItemRepresentation()
    : m_submenu(std::make_unique<StyledMenu>()), m_menuItem(std::make_unique<QAction>()) {
    m_menuItem->setMenu(m_submenu.get());
}

MenuItemRepresentation::~MenuItemRepresentation() = default;

FeedSeparatorMenuItemRepresentation::FeedSeparatorMenuItemRepresentation() {
    auto separator = std::make_unique<QAction>();
    separator->setSeparator(true);
    replaceMenuItem(std::move(separator));
}
