#pragma once

#include "browser/preferences/preferencespane.h"

class QButtonGroup;
class QCheckBox;
class QPushButton;

// The settings that reach outside the program: the desktop's "feed" handler,
// starting at login, the launcher badge and icon, how articles open, and the
// buttons that drop cached data. Its boxes are read from the preferences each
// time the pane is shown and written by its actions.
class PreferencesGeneralController : public PreferencesPane {
    Q_OBJECT
  public:
    explicit PreferencesGeneralController(const PreferencesEnvironment& environment,
                                          QWidget* parent = nullptr);

    [[nodiscard]] QCheckBox* setDefaultFeedReaderButton() const { return m_setDefaultFeedReaderButton; }
    [[nodiscard]] QCheckBox* launchOnLoginButton() const { return m_launchOnLoginButton; }
    [[nodiscard]] QCheckBox* showBadgeInDockButton() const { return m_showBadgeInDockButton; }
    [[nodiscard]] QCheckBox* hideInDockButton() const { return m_hideInDockButton; }
    [[nodiscard]] QButtonGroup* articleOpensButtons() const { return m_articleOpensButtons; }
    [[nodiscard]] QPushButton* resetIconCacheButton() const { return m_resetIconCacheButton; }
    [[nodiscard]] QPushButton* resetAllCachesButton() const { return m_resetAllCachesButton; }

    void viewWillAppear() override;

    // Whether the desktop's handler of "feed" links is this program.
    [[nodiscard]] bool isDefaultFeedReader() const;

    void toggleDefaultFeedReader(bool isOn);
    void toggleLaunchOnLogin(bool isOn);
    void toggleDockBadge(bool isOn);
    void toggleBackgroundOnly(bool isOn);
    void updateArticleOpens(int tag);
    void resetIconCache();
    void resetAllCaches();

  private:
    QCheckBox* m_setDefaultFeedReaderButton;
    QCheckBox* m_launchOnLoginButton;
    QCheckBox* m_showBadgeInDockButton;
    QCheckBox* m_hideInDockButton;
    QButtonGroup* m_articleOpensButtons;
    QPushButton* m_resetIconCacheButton;
    QPushButton* m_resetAllCachesButton;
};
