#pragma once

#include <QStringList>
#include <QTemporaryDir>
#include <functional>

#include "browser/preferences/preferencesenvironment.h"
#include "model/feedsmanager.h"
#include "model/preferences.h"
#include "platform/notificationcenter.h"
#include "platform/userdefaults.h"

// Preferences in a temporary file with the program's registered defaults, and a
// shell that records what the panes ask of it, in order.
class PreferencesHarness {
  public:
    PreferencesHarness() : m_defaults(m_folder.filePath("prefs.conf")) {
        model::registerDefaultPreferences(m_defaults);
    }

    [[nodiscard]] platform::UserDefaults& defaults() { return m_defaults; }
    [[nodiscard]] platform::NotificationCenter& center() { return m_center; }
    [[nodiscard]] FeedsManager& feedsManager() { return m_feedsManager; }
    [[nodiscard]] QString defaultsFile() const { return m_folder.filePath("prefs.conf"); }

    // "sync", "menu", "badge", "login on", "login off", "remove files", "voices".
    QStringList calls;
    // Runs at each call, before it is recorded.
    std::function<void(const QString& call)> onCall;
    bool isLaunchOnLoginSettable = true;
    QStringList voiceNames{"Alice", "Bruno", "Chen"};
    QString ownDesktopFileId = "org.example.Newsdrop.desktop";

    [[nodiscard]] PreferencesEnvironment environment() {
        PreferencesEnvironment environment{m_defaults, m_center, m_feedsManager, ownDesktopFileId};
        environment.syncUserInterface = [this] { record("sync"); };
        environment.requestMenuUpdate = [this] { record("menu"); };
        environment.updateDockBadge = [this] { record("badge"); };
        environment.setLaunchOnLogin = [this](bool isEnabled) {
            record(isEnabled ? "login on" : "login off");
            return isLaunchOnLoginSettable;
        };
        environment.removeAllItemFiles = [this] { record("remove files"); };
        environment.availableVoiceNames = [this] {
            record("voices");
            return voiceNames;
        };
        return environment;
    }

  private:
    void record(const QString& call) {
        if (onCall)
            onCall(call);
        calls.append(call);
    }

    QTemporaryDir m_folder;
    platform::UserDefaults m_defaults;
    platform::NotificationCenter m_center;
    FeedsManager m_feedsManager;
};
