#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class FeedsManager;

namespace platform {
class NotificationCenter;
class UserDefaults;
} // namespace platform

// What the preferences window and its panes need from the application shell. The
// shell fills it once. The sync path is required (a pane that changes what the menu or
// the browser shows must reach it); any other callback left empty does nothing (a
// query gives nothing).
struct PreferencesEnvironment {
    platform::UserDefaults& defaults;
    platform::NotificationCenter& notificationCenter;
    FeedsManager& feedsManager;
    // The desktop-file id this program is known by; empty when it has none.
    QString ownDesktopFileId;
    // The sync path: the shown collections reload and the menu is requested.
    std::function<void()> syncUserInterface{};
    std::function<void()> requestMenuUpdate{};
    std::function<void()> updateDockBadge{};
    // Turns starting at login on or off; false when the desktop could not be changed.
    std::function<bool(bool isEnabled)> setLaunchOnLogin{};
    // Deletes every file in the library's Data, Caches and Images folders.
    std::function<void()> removeAllItemFiles{};
    // The voices "speechVoiceIndex" counts in, asked afresh at each call.
    std::function<QStringList()> availableVoiceNames{};
};
