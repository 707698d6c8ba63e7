#pragma once

#include "browser/preferences/preferencesenvironment.h"

class AppDelegate;

// What the preferences window reaches in the shell, through `delegate`. The
// callbacks do nothing once the delegate is gone.
[[nodiscard]] PreferencesEnvironment makePreferencesEnvironment(AppDelegate& delegate);
