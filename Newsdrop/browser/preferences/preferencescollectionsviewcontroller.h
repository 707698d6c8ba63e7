#pragma once

#include <QString>

#include "browser/preferences/preferencespane.h"

// Which collections the status menu and the feeds browser's sidebar show.
class PreferencesCollectionsViewController : public PreferencesPane {
    Q_OBJECT
  public:
    // Posted without object after a collection switch changed; the sidebar reloads.
    static inline const QString didUpdateCollectionsNotification =
        QStringLiteral("PreferencesCollectionsViewControllerDidUpdateCollections");

    explicit PreferencesCollectionsViewController(const PreferencesEnvironment& environment,
                                                  QWidget* parent = nullptr);

    void toggleCollections();
};
