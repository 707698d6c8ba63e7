#pragma once

#include <QObject>
#include <QSystemTrayIcon>

#include "app/statusitem.h"

// A StatusItem shown through QSystemTrayIcon (StatusNotifierItem with an
// exported dbusmenu on current panels, XEmbed on old ones).
class TrayStatusItem : public QObject, public StatusItem {
    Q_OBJECT
  public:
    explicit TrayStatusItem(QObject* parent = nullptr);

    void setIcon(const QIcon& icon) override;
    void setToolTip(const QString& toolTip) override;
    void setMenu(QMenu* menu) override;
    void show() override;

  private:
    QSystemTrayIcon* m_trayIcon;
};
