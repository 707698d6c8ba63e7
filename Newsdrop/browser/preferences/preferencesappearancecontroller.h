#pragma once

#include "browser/preferences/preferencesenvironment.h"
#include "browser/preferences/preferencespane.h"

class PreferenceBinder;
class QButtonGroup;

// The status icon and the counts the status menu shows. Every change asks for a
// menu update, the icon choice too, so the tray icon follows at once.
class PreferencesAppearanceController : public PreferencesPane {
    Q_OBJECT
  public:
    explicit PreferencesAppearanceController(const PreferencesEnvironment& environment,
                                             QWidget* parent = nullptr);

    // The icon choices; a button's id is its position, the index stored for it.
    [[nodiscard]] QButtonGroup* menuIconButtons() const { return m_menuIconButtons; }
    [[nodiscard]] PreferenceBinder& binder() const { return *m_binder; }

    void menuIconIndexSelected(int tag);
    void requestMenuUpdate();

  private:
    void showStoredIconChoice();

    PreferencesEnvironment m_environment;
    PreferenceBinder* m_binder;
    QButtonGroup* m_menuIconButtons;
};
