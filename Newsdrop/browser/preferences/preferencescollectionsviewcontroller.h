#pragma once

#include <QString>

#include "browser/preferences/preferencespane.h"

// Which collections the status menu and the feeds browser's sidebar show.
class PreferencesCollectionsViewController : public PreferencesPane {
    Q_OBJECT
  public:
    // Posts notificationnames::preferencesDidUpdateCollections after a switch changed.
    explicit PreferencesCollectionsViewController(const PreferencesEnvironment& environment,
                                                  QWidget* parent = nullptr);

    void toggleCollections();
};
