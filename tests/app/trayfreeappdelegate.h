#pragma once

#include "app/appdelegate.h"
#include "menutestsupport.h"
#include "model/feedsmanager.h"
#include "statusmenu/recordingstatusitem.h"

// The real start and termination steps over a library folder of the test's own,
// with a tray entry that needs no tray host.
class TrayFreeAppDelegate : public AppDelegate {
  public:
    TrayFreeAppDelegate(platform::UserDefaults& defaults, CountingSessions& sessions,
                        const QString& libraryFolder,
                        const QString& defaultFeedURL = "http://127.0.0.1/default.xml")
        : AppDelegate(Options{&defaults, sessions.factory(), defaultFeedURL, libraryFolder}) {}

  protected:
    std::unique_ptr<StatusItem> makeStatusItem() override { return std::make_unique<RecordingStatusItem>(); }
};
