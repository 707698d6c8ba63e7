#pragma once

#include <QWidget>

#include "browser/preferences/preferencesenvironment.h"

class PreferencesAppearanceController;
class PreferencesCollectionsViewController;
class PreferencesFeedsBrowserController;
class PreferencesGeneralController;
class PreferencesMenuController;
class PreferencesNotificationsController;
class PreferencesTabViewController;
class QAction;

// The one preferences window: six panes under a tab bar. Closing it with its Close
// action runs the sync path so the menu and the feeds browser pick up the changed
// settings; closing it from the title bar only hides it. Made once and kept.
class PreferencesWindowController : public QWidget {
    Q_OBJECT
  public:
    explicit PreferencesWindowController(PreferencesEnvironment environment, QWidget* parent = nullptr);

    [[nodiscard]] PreferencesTabViewController& tabViewController() const { return *m_tabViewController; }
    [[nodiscard]] PreferencesGeneralController& generalPane() const { return *m_general; }
    [[nodiscard]] PreferencesAppearanceController& appearancePane() const { return *m_appearance; }
    [[nodiscard]] PreferencesMenuController& menuPane() const { return *m_menu; }
    [[nodiscard]] PreferencesFeedsBrowserController& feedsBrowserPane() const { return *m_feedsBrowser; }
    [[nodiscard]] PreferencesCollectionsViewController& collectionsPane() const { return *m_collections; }
    [[nodiscard]] PreferencesNotificationsController& notificationsPane() const { return *m_notifications; }
    [[nodiscard]] QAction* closeAction() const { return m_closeAction; }

    // Shows the window in front.
    void showWindow();
    // Runs the sync path, then closes the window.
    void closeWithSync();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    PreferencesEnvironment m_environment;
    PreferencesGeneralController* m_general;
    PreferencesAppearanceController* m_appearance;
    PreferencesMenuController* m_menu;
    PreferencesFeedsBrowserController* m_feedsBrowser;
    PreferencesCollectionsViewController* m_collections;
    PreferencesNotificationsController* m_notifications;
    PreferencesTabViewController* m_tabViewController;
    QAction* m_closeAction;
};
