#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

#include "app/statusmenu/statusitem.h"

class QDBusPendingCallWatcher;
class QScreen;

// A StatusItem shown through QSystemTrayIcon (StatusNotifierItem with an
// exported dbusmenu on current panels, XEmbed on old ones). The primary click
// (a left click, or a panel's Activate) opens the menu too: the tray entry has no
// other use.
//
// Qt chooses between the two kinds once per process, when the first tray icon is
// made, and takes XEmbed for good when no StatusNotifierItem host is registered at
// that moment. So the icon is made only once a host of either kind is there: until
// then the item follows the arrival of org.kde.StatusNotifierWatcher (and of its
// host) on the session bus and, on X11, of an XEmbed tray.
class TrayStatusItem : public QObject, public StatusItem {
    Q_OBJECT
  public:
    explicit TrayStatusItem(QObject* parent = nullptr);

    void setIcon(const QIcon& icon) override;
    void setToolTip(const QString& toolTip) override;
    void setMenu(QMenu* menu) override;
    void show() override;
    [[nodiscard]] bool isVisibleInTray() const override;

    // Opens the menu at the icon, or at the pointer where the panel does not tell
    // where the icon is.
    void popUpMenu();

  private slots:
    void statusNotifierHostRegistered();
    void statusNotifierHostUnregistered();
    void systemTrayWindowChanged(QScreen* screen);

  private:
    // Asks the watcher whether a host is registered; the answer arrives later.
    void queryStatusNotifierHost();
    void followHosts();
    void hostMayHaveArrived();
    void makeTrayIcon();

    QSystemTrayIcon* m_trayIcon = nullptr;
    QIcon m_icon;
    QString m_toolTip;
    QPointer<QMenu> m_menu;
    QPointer<QDBusPendingCallWatcher> m_hostQuery;
    bool m_isShowRequested = false;
    bool m_isFollowingHosts = false;
    bool m_hasStatusNotifierHost = false;
    bool m_hasXEmbedTray = false;
    bool m_hasReportedNoHost = false;
};

// The line printed when no panel can show a tray icon.
[[nodiscard]] QString noTrayHostMessage();
