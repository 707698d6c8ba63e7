#pragma once

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include "app/statusmenu/statusitem.h"

// A StatusItem shown through QSystemTrayIcon (StatusNotifierItem with an
// exported dbusmenu on current panels, XEmbed on old ones). The primary click
// (a left click, or a panel's Activate) opens the menu too: the tray entry has no
// other use.
class TrayStatusItem : public QObject, public StatusItem {
    Q_OBJECT
  public:
    explicit TrayStatusItem(QObject* parent = nullptr);

    void setIcon(const QIcon& icon) override;
    void setToolTip(const QString& toolTip) override;
    void setMenu(QMenu* menu) override;
    void show() override;

    // Opens the menu at the icon, or at the pointer where the panel does not tell
    // where the icon is.
    void popUpMenu();

  private:
    QSystemTrayIcon* m_trayIcon;
    QPointer<QMenu> m_menu;
};

// The line printed when no panel can show a tray icon.
[[nodiscard]] QString noTrayHostMessage();
