/*
 * Hands each StatusItem call directly to a QSystemTrayIcon that is this object's Qt child, so the
 * icon is freed along with it.
 */
#include "app/traystatusitem.h"

#include <QMenu>

TrayStatusItem::TrayStatusItem(QObject* parent) : QObject(parent), m_trayIcon(new QSystemTrayIcon(this)) {}

void TrayStatusItem::setIcon(const QIcon& icon) {
    m_trayIcon->setIcon(icon);
}

void TrayStatusItem::setToolTip(const QString& toolTip) {
    m_trayIcon->setToolTip(toolTip);
}

void TrayStatusItem::setMenu(QMenu* menu) {
    m_trayIcon->setContextMenu(menu);
}

void TrayStatusItem::show() {
    m_trayIcon->show();
}
