#pragma once

#include <QIcon>
#include <QString>

class QMenu;

// The program's entry in the panel's system tray. A tray icon shows no text of
// its own, so whatever the menu bar would print next to the icon goes into the
// icon and the tooltip. Tests use a recording double instead of a tray host.
class StatusItem {
  public:
    virtual ~StatusItem() = default;

    virtual void setIcon(const QIcon& icon) = 0;
    virtual void setToolTip(const QString& toolTip) = 0;
    // The menu stays owned by the caller and must outlive the item or be unset.
    virtual void setMenu(QMenu* menu) = 0;
    virtual void show() = 0;
    // Whether a tray host shows the entry now, so the user can reach the program by it.
    [[nodiscard]] virtual bool isVisibleInTray() const = 0;
};
