#pragma once

#include "browser/preferences/preferencespane.h"

class ColorWell;

// How the status menu shows articles: marks, short titles, the preview, and the
// colours and weight of article titles. Every change asks for a menu update.
class PreferencesMenuController : public PreferencesPane {
    Q_OBJECT
  public:
    explicit PreferencesMenuController(const PreferencesEnvironment& environment, QWidget* parent = nullptr);

    [[nodiscard]] ColorWell* readArticlesColorWell() const { return m_readArticlesColorWell; }
    [[nodiscard]] ColorWell* unreadArticlesColorWell() const { return m_unreadArticlesColorWell; }

    // Stores the colour of the well that sent it, then asks for a menu update.
    void colorWellChangedValue(ColorWell* sender);

  private:
    ColorWell* m_readArticlesColorWell;
    ColorWell* m_unreadArticlesColorWell;
};
