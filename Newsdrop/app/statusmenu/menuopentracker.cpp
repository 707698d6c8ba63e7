#include "app/statusmenu/menuopentracker.h"

#include <QMenu>
#include <QTimer>

MenuOpenTracker::MenuOpenTracker(QMenu* menu, std::chrono::milliseconds watchdogInterval, QObject* parent)
    : QObject(parent), m_menu(menu), m_watchdog(new QTimer(this)) {
    m_watchdog->setSingleShot(true);
    m_watchdog->setInterval(watchdogInterval);
    connect(m_watchdog, &QTimer::timeout, this, &MenuOpenTracker::checkStillOpen);
    connect(menu, &QMenu::aboutToShow, this, &MenuOpenTracker::markOpen);
    connect(menu, &QMenu::aboutToHide, this, &MenuOpenTracker::markClosed);
}

void MenuOpenTracker::markOpen() {
    m_watchdog->start();
    if (m_isOpen)
        return;
    m_isOpen = true;
    emit opened();
}

void MenuOpenTracker::markClosed() {
    m_watchdog->stop();
    if (!m_isOpen)
        return;
    m_isOpen = false;
    emit closed();
}

void MenuOpenTracker::checkStillOpen() {
    // A menu Qt draws itself reports its close reliably; only an exported one,
    // which is never a visible widget here, can lose it.
    if (m_menu && m_menu->isVisible()) {
        m_watchdog->start();
        return;
    }
    markClosed();
}
