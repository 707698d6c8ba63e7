#include "app/styledmenu.h"

#include <QAction>
#include <QStyleOptionMenuItem>

namespace {
constexpr const char* textColorProperty = "newsdropTextColor";
}

void StyledMenu::setItemTextColor(QAction* item, const QColor& color) {
    item->setProperty(textColorProperty, color);
}

QColor StyledMenu::itemTextColor(const QAction& item) {
    return item.property(textColorProperty).value<QColor>();
}

void StyledMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    QMenu::initStyleOption(option, action);
    const QColor color = action ? itemTextColor(*action) : QColor();
    if (!color.isValid())
        return;
    // Styles differ in which role they paint item text with; the highlighted
    // item keeps the style's own contrast.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        option->palette.setColor(role, color);
}
