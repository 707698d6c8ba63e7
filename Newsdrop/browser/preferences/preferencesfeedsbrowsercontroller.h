#pragma once

#include "browser/preferences/preferencesenvironment.h"
#include "browser/preferences/preferencespane.h"

class PreferenceBinder;

// When the feeds browser shows and what opens in it.
class PreferencesFeedsBrowserController : public PreferencesPane {
    Q_OBJECT
  public:
    explicit PreferencesFeedsBrowserController(const PreferencesEnvironment& environment,
                                               QWidget* parent = nullptr);

    [[nodiscard]] PreferenceBinder& binder() const { return *m_binder; }

    void toggleShowFeedsBrowserInMenu();

  private:
    PreferencesEnvironment m_environment;
    PreferenceBinder* m_binder;
};
