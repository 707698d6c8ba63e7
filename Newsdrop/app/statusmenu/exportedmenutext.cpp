#include "app/statusmenu/exportedmenutext.h"

#include <QAction>
#include <QMenu>
#include <qpa/qplatformmenu.h>

QString exportedMenuText(const QString& text) {
    QString title;
    title.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "&&" is one "&"; a lone "&" marks a Qt mnemonic and is not shown.
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        title += text.at(i);
    }
    title.replace(QLatin1Char('_'), QLatin1String("__"));
    const qsizetype firstAmpersand = title.indexOf(QLatin1Char('&'));
    if (firstAmpersand >= 0 && firstAmpersand != title.size() - 1)
        title.insert(firstAmpersand, QLatin1Char('&'));
    return title;
}

void exportMenuItemText(QMenu* menu, QAction* action, bool announce) {
    QPlatformMenu* exported = menu ? menu->platformMenu() : nullptr;
    if (!exported || !action)
        return;
    if (!action->isSeparator()) {
        QPlatformMenuItem* item = exported->menuItemForTag(reinterpret_cast<quintptr>(action));
        const QString text = exportedMenuText(action->text());
        // Qt copied the Qt-drawn text; most titles read the same on both paths.
        if (item && text != action->text()) {
            item->setText(text);
            if (announce)
                exported->syncMenuItem(item);
        }
    }
    // A submenu is exported when its item is, with the Qt-drawn texts.
    if (action->menu())
        exportMenuTexts(action->menu());
}

void exportMenuTexts(QMenu* menu) {
    if (!menu || !menu->platformMenu())
        return;
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions)
        exportMenuItemText(menu, action, false);
}
