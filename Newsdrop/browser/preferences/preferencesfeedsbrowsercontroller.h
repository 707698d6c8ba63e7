#pragma once

#include "browser/preferences/preferencespane.h"

// When the feeds browser shows and what opens in it.
class PreferencesFeedsBrowserController : public PreferencesPane {
    Q_OBJECT
  public:
    explicit PreferencesFeedsBrowserController(const PreferencesEnvironment& environment,
                                               QWidget* parent = nullptr);

    void toggleShowFeedsBrowserInMenu();
};
