/*
 * Builds the appearance pane: a check box for the alternative status icon, two radio buttons that
 * choose which alternative, and check boxes for unread counts and the menu's top items. Every
 * check box goes through the binder with an action that asks for a menu update. The radio buttons
 * are not bound; the stored index is shown once at construction and is written by
 * menuIconIndexSelected when a button is clicked.
 */
#include "browser/preferences/preferencesappearancecontroller.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QRadioButton>

#include "browser/preferences/preferencebinder.h"
#include "model/preferencekeys.h"
#include "platform/userdefaults.h"
#include "ui/statusicons.h"

PreferencesAppearanceController::PreferencesAppearanceController(const PreferencesEnvironment& environment,
                                                                 QWidget* parent)
    : PreferencesPane(environment, QStringLiteral("Appearance"), QStringLiteral("appearance"),
                      QIcon::fromTheme(QStringLiteral("preferences-desktop-theme")), parent),
      m_menuIconButtons(new QButtonGroup(this)) {
    namespace keys = preferencekeys;
    const auto update = [this] { requestMenuUpdate(); };

    QBoxLayout* icon = addGroup(QStringLiteral("Status icon"));
    icon->addWidget(
        makeCheckBox({keys::useLegacyMenuIcon, QStringLiteral("Use an alternative icon:")}, update));
    // Positions 0 and 1 are the alternatives the stored index names.
    const QString titles[] = {QStringLiteral("Classic"), QStringLiteral("Outline")};
    auto* choices = new QHBoxLayout;
    choices->setContentsMargins(24, 0, 0, 0);
    for (int position = 0; position < 2; ++position) {
        auto* radio = new QRadioButton(titles[position], this);
        // A missing bundled image leaves the radio button without an icon rather than failing.
        radio->setIcon(bundledImage(statusIconName(false, true, position)).value_or(QIcon()));
        radio->setIconSize(QSize(22, 22));
        m_menuIconButtons->addButton(radio, position);
        // Each radio button is usable only while the alternative-icon box is on.
        binder().bindEnabled(radio, keys::useLegacyMenuIcon);
        choices->addWidget(radio);
    }
    choices->addStretch(1);
    icon->addLayout(choices);
    // idClicked fires only for user clicks, so showing the stored choice below does not write it
    // back.
    connect(m_menuIconButtons, &QButtonGroup::idClicked, this,
            &PreferencesAppearanceController::menuIconIndexSelected);
    addCheckBoxes(
        icon, {{keys::showUnreadArticlesInMenu, QStringLiteral("Show the unread count on the status icon")}},
        update);

    addCheckBoxes(addGroup(QStringLiteral("Unread counts in the menu")),
                  {{keys::showUnreadArticlesInFeeds, QStringLiteral("Beside each feed")},
                   {keys::showUnreadArticlesInGroups, QStringLiteral("Beside each group")}},
                  update);
    addCheckBoxes(addGroup(QStringLiteral("Items at the top of the menu")),
                  {{keys::showUpdateAll, QStringLiteral("Update All")},
                   {keys::showMarkAllRead, QStringLiteral("Mark All as Read")},
                   {keys::showMarkAllUnread, QStringLiteral("Mark All as Unread")},
                   {keys::showOpenAllUnread, QStringLiteral("Open All Unread")}},
                  update);
    finishLayout();
    // Called after the buttons have joined the group, which button() needs in order to find them.
    showStoredIconChoice();
}

void PreferencesAppearanceController::showStoredIconChoice() {
    // Absent reads as 0; an index that names no button (-1 among them) turns none on.
    const qint64 index = environment().defaults.integerForKey(preferencekeys::legacyMenuIconIndex);
    // The round-trip check rejects a stored value that int truncates; for example, 4294967296
    // would become 0 and tick the first button.
    if (QAbstractButton* radio = m_menuIconButtons->button(int(index)); radio && index == int(index))
        radio->setChecked(true);
}

void PreferencesAppearanceController::menuIconIndexSelected(int tag) {
    // Stored before the update is requested, so the rebuilt menu reads the new index.
    environment().defaults.setValue(preferencekeys::legacyMenuIconIndex, qint64(tag));
    // The tray icon shows the choice at once, not at the next rebuild.
    requestMenuUpdate();
}
