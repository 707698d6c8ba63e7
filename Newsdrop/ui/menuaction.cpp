#include "ui/menuaction.h"

#include <QAction>
#include <QMenu>

namespace {
constexpr const char* actionProperty = "newsdropMenuAction";
}

void setMenuAction(QAction* item, MenuAction action, MenuActionResponder* responder) {
    item->setProperty(actionProperty, static_cast<int>(action));
    if (!responder)
        return;
    // The responder, the application's actions, outlives every menu.
    QObject::connect(item, &QAction::triggered, item,
                     [item, action, responder] { responder->performMenuAction(action, item); });
}

bool menuActionOf(const QAction& item, MenuAction& action) {
    const QVariant value = item.property(actionProperty);
    if (!value.isValid())
        return false;
    action = static_cast<MenuAction>(value.toInt());
    return true;
}

void autoEnableItems(QMenu* menu, MenuActionResponder* responder) {
    if (!responder)
        return;
    QObject::connect(menu, &QMenu::aboutToShow, menu,
                     [menu, responder] { validateMenuItems(menu, responder); });
}

void validateMenuItems(QMenu* menu, MenuActionResponder* responder) {
    if (!responder)
        return;
    for (QAction* item : menu->actions()) {
        MenuAction action;
        if (menuActionOf(*item, action))
            item->setEnabled(responder->validateMenuItem(action, *item));
    }
}
