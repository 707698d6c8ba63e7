/*
 * Builds the PreferencesEnvironment the preferences window works through. The defaults, the
 * notification centre and the feeds manager are passed in directly. Each callback reaches the
 * delegate through a QPointer, so once the delegate is destroyed it does nothing, returns false or
 * returns an empty list.
 */
#include "app/preferencesshell.h"

#include <QPointer>

#include "app/appdelegate.h"
#include "app/statusmenu/menuextramanager.h"
#include "buildconfig.h"
#include "platform/notificationcenter.h"
#include "ui/uisyncdispatcher.h"

PreferencesEnvironment makePreferencesEnvironment(AppDelegate& delegate) {
    const QPointer<AppDelegate> shell(&delegate);
    PreferencesEnvironment environment{delegate.defaults(), platform::NotificationCenter::defaultCenter(),
                                       delegate.feedsManager(),
                                       QString::fromUtf8(buildconfig::appId) + QStringLiteral(".desktop")};
    environment.syncUserInterface = [] { UISyncDispatcher::syncUserInterface(); };
    environment.requestMenuUpdate = [shell] {
        if (shell)
            shell->requestMenuUpdate();
    };
    environment.updateDockBadge = [shell] {
        if (shell)
            shell->menuExtraManager().updateDockBadge();
    };
    environment.setLaunchOnLogin = [shell](bool isEnabled) {
        // False both when the delegate is gone and when the desktop integration reports failure.
        return shell && shell->desktopIntegration().setLaunchOnLogin(isEnabled);
    };
    environment.removeAllItemFiles = [shell] {
        if (shell)
            shell->libraryPersistence().removeAllItemFiles();
    };
    environment.availableVoiceNames = [shell] {
        return shell ? shell->feedEventNotifier().availableVoiceNames() : QStringList();
    };
    return environment;
}
