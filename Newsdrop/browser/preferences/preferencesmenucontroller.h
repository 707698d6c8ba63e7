#pragma once

#include "browser/preferences/preferencesenvironment.h"
#include "browser/preferences/preferencespane.h"

class ColorWell;
class PreferenceBinder;

// How the status menu shows articles: marks, short titles, the preview, and the
// colours and weight of article titles. Every change asks for a menu update.
class PreferencesMenuController : public PreferencesPane {
    Q_OBJECT
  public:
    explicit PreferencesMenuController(const PreferencesEnvironment& environment, QWidget* parent = nullptr);

    [[nodiscard]] ColorWell* readArticlesColorWell() const { return m_readArticlesColorWell; }
    [[nodiscard]] ColorWell* unreadArticlesColorWell() const { return m_unreadArticlesColorWell; }
    [[nodiscard]] PreferenceBinder& binder() const { return *m_binder; }

    // Stores the colour of the well that sent it, then asks for a menu update.
    void colorWellChangedValue(ColorWell* sender);
    void requestMenuUpdate();

  private:
    PreferencesEnvironment m_environment;
    PreferenceBinder* m_binder;
    ColorWell* m_readArticlesColorWell;
    ColorWell* m_unreadArticlesColorWell;
};
