#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "model/feed.h"
#include "model/feedsession.h"
#include "ui/alertpresenter.h"

class FeedsManager;
class QWidget;

namespace platform {
class NotificationCenter;
}

// How an alert of the sheets is shown: modal for the whole program, on the window
// showing the sheet, or on whichever window is active.
enum class SheetAlertMode { applicationModal, sheetOnViewWindow, sheetOnKeyWindow };

// Shows `alert` in `mode`; `viewWindow` is the sheet's own window (may be null).
using SheetAlertPresenter =
    std::function<void(const AlertPresenter::Alert& alert, SheetAlertMode mode, QWidget* viewWindow)>;

// The presenter the program uses, over AlertPresenter.
void presentSheetAlert(const AlertPresenter::Alert& alert, SheetAlertMode mode, QWidget* viewWindow);

// What the new-feed and group sheets need from the program. Their edits go through
// `feedsManager`, whose announcements the menu and the collections follow.
struct NewFeedEnvironment {
    FeedsManager& feedsManager;
    platform::NotificationCenter& notificationCenter;
    std::function<void()> saveLibrary;
    SheetAlertPresenter presentAlert = presentSheetAlert;
    FeedSessionFactory sessionFactory = {}; // empty: real sessions
    // Shows a subscription of the library selected in the feeds browser (empty: nothing).
    std::function<void(const FeedPtr&)> showFeed = {};
};
