#pragma once

#include <QString>

#include "browser/preferences/preferencesenvironment.h"
#include "browser/preferences/preferencespane.h"

class PreferenceBinder;

// Which collections the status menu and the feeds browser's sidebar show.
class PreferencesCollectionsViewController : public PreferencesPane {
    Q_OBJECT
  public:
    // Posted without object after a collection switch changed; the sidebar reloads.
    static inline const QString didUpdateCollectionsNotification =
        QStringLiteral("PreferencesCollectionsViewControllerDidUpdateCollections");

    explicit PreferencesCollectionsViewController(const PreferencesEnvironment& environment,
                                                  QWidget* parent = nullptr);

    [[nodiscard]] PreferenceBinder& binder() const { return *m_binder; }

    void toggleCollections();

  private:
    PreferencesEnvironment m_environment;
    PreferenceBinder* m_binder;
};
