#pragma once

#include "browser/preferences/preferencespane.h"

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

    void menuIconIndexSelected(int tag);

  private:
    void showStoredIconChoice();

    QButtonGroup* m_menuIconButtons;
};
