#include "app/statusmenu/traystatusitem.h"

#include <QCursor>
#include <QMenu>

#include "app/statusmenu/exportedmenutext.h"
#include "platform/console.h"

QString noTrayHostMessage() {
    return QStringLiteral("Newsdrop needs a system tray to show its icon: no StatusNotifierItem host or "
                          "XEmbed tray is running. It keeps running and shows the icon when one appears.");
}

TrayStatusItem::TrayStatusItem(QObject* parent) : QObject(parent), m_trayIcon(new QSystemTrayIcon(this)) {
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            popUpMenu();
    });
}

void TrayStatusItem::setIcon(const QIcon& icon) {
    m_trayIcon->setIcon(icon);
}

void TrayStatusItem::setToolTip(const QString& toolTip) {
    m_trayIcon->setToolTip(toolTip);
}

void TrayStatusItem::setMenu(QMenu* menu) {
    m_menu = menu;
    m_trayIcon->setContextMenu(menu);
    // The tray exports the menu here, with the texts Qt draws.
    exportMenuTexts(menu);
}

void TrayStatusItem::show() {
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        platform::printLine(noTrayHostMessage());
    m_trayIcon->show();
    exportMenuTexts(m_menu);
}

void TrayStatusItem::popUpMenu() {
    if (!m_menu || m_menu->isVisible())
        return;
    const QRect icon = m_trayIcon->geometry();
    m_menu->popup(icon.isValid() ? icon.bottomLeft() : QCursor::pos());
}
