/*
 * Builds the feeds browser pane from check boxes backed by the binder. Only the box that puts the
 * feeds browser in the menu has an action, and that action asks for a menu update after the new
 * value is stored.
 */
#include "browser/preferences/preferencesfeedsbrowsercontroller.h"

#include <QBoxLayout>

#include "model/preferencekeys.h"

PreferencesFeedsBrowserController::PreferencesFeedsBrowserController(
    const PreferencesEnvironment& environment, QWidget* parent)
    : PreferencesPane(environment, QStringLiteral("Feeds Browser"), QStringLiteral("feedsBrowser"),
                      QIcon::fromTheme(QStringLiteral("view-list-details")), parent) {
    namespace keys = preferencekeys;
    QBoxLayout* window = addGroup(QStringLiteral("Window"));
    addCheckBoxes(window,
                  {{keys::showFeedsBrowser, QStringLiteral("Show the Feeds Browser item in the menu")}},
                  [this] { toggleShowFeedsBrowserInMenu(); });
    // The rest is read when it is needed, so nothing else needs telling.
    addCheckBoxes(window,
                  {{keys::hideFBOnStartup, QStringLiteral("Do not show the feeds browser at start")}});
    addCheckBoxes(addGroup(QStringLiteral("Open in the feeds browser (Shift does the other)")),
                  {{keys::allowFBOpenFeed, QStringLiteral("Feeds chosen in the menu")},
                   {keys::allowFBOpenArticles, QStringLiteral("Articles chosen in the menu")}});
    addCheckBoxes(
        addGroup(QStringLiteral("Open All Unread")),
        {{keys::warnWhenOpeningArticles, QStringLiteral("Ask before opening many articles at once")}});
    finishLayout();
}

void PreferencesFeedsBrowserController::toggleShowFeedsBrowserInMenu() {
    // The menu is rebuilt so the feeds browser item appears or disappears with the new value.
    requestMenuUpdate();
}
