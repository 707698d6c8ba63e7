#pragma once

#include <memory>

#include "app/statusmenu/menuextramanager.h"

class AppDelegate;
class StatusItem;

// What the status menu reaches in the shell, through `delegate`: the library, the
// collections, the actions' responder, saving and quitting.
[[nodiscard]] MenuExtraManager::Environment makeMenuEnvironment(AppDelegate& delegate,
                                                                std::unique_ptr<StatusItem> statusItem,
                                                                platform::LauncherBadge* launcherBadge);
