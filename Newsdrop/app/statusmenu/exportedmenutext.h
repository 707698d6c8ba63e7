#pragma once

#include <QString>

class QAction;
class QMenu;

// The text to hand Qt's D-Bus menu export for an item whose QAction text is
// `text` (a menuText result), so that a panel shows the title exactly. dbusmenu
// reads "_" as its access-key marker and "__" as a literal underscore; Qt sends
// the Qt-drawn text and turns its first "&" (unless last) into "_". So the
// underscores are doubled and that first "&" is doubled in advance: it leaves as
// "_&", an access key on the "&" itself, shown as "&".
[[nodiscard]] QString exportedMenuText(const QString& text);

// Gives `action`'s exported item in `menu` the exported text, and does the same for
// its submenu's items. `announce`: tell the panel at once (Qt has already sent the
// Qt-drawn text for a changed item). A menu that is not exported is left alone.
void exportMenuItemText(QMenu* menu, QAction* action, bool announce);
// The same for every item of `menu` and its submenus.
void exportMenuTexts(QMenu* menu);
