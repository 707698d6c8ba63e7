#pragma once

#include <QImage>
#include <QMenu>
#include <QPointer>

#include "app/statusmenu/statusitem.h"

// A status item without a tray host: keeps what was set for the test to read.
class RecordingStatusItem : public StatusItem {
  public:
    void setIcon(const QIcon& newIcon) override {
        icon = newIcon;
        ++iconChanges;
    }
    void setToolTip(const QString& newToolTip) override { toolTip = newToolTip; }
    void setMenu(QMenu* newMenu) override { menu = newMenu; }
    void show() override { isShown = true; }
    [[nodiscard]] bool isVisibleInTray() const override { return isShown && hasTrayHost; }

    QIcon icon;
    int iconChanges = 0;
    QString toolTip;
    QPointer<QMenu> menu;
    bool isShown = false;
    bool hasTrayHost = false;
};
