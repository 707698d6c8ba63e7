#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>

class QMenu;
class QTimer;

// Tells whether a menu is open, from its aboutToShow and aboutToHide. Some panel
// hosts of exported menus never report the close; the watchdog then declares the
// menu closed once it has been open for `watchdogInterval` without Qt drawing it
// itself, so pending rebuilds are not held back forever.
class MenuOpenTracker : public QObject {
    Q_OBJECT
  public:
    static constexpr std::chrono::milliseconds defaultWatchdogInterval{std::chrono::seconds(60)};

    explicit MenuOpenTracker(QMenu* menu,
                             std::chrono::milliseconds watchdogInterval = defaultWatchdogInterval,
                             QObject* parent = nullptr);

    [[nodiscard]] bool isOpen() const { return m_isOpen; }

  signals:
    void opened();
    void closed();

  private:
    void markOpen();
    void markClosed();
    void checkStillOpen();

    QPointer<QMenu> m_menu;
    QTimer* m_watchdog;
    bool m_isOpen = false;
};
