#include "browser/preferences/preferencesappearancecontroller.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QRadioButton>
#include <utility>

#include "browser/preferences/preferencebinder.h"
#include "model/preferencekeys.h"
#include "platform/userdefaults.h"
#include "ui/statusicons.h"

PreferencesAppearanceController::PreferencesAppearanceController(const PreferencesEnvironment& environment,
                                                                 QWidget* parent)
    : PreferencesPane(QStringLiteral("Appearance"), QStringLiteral("appearance"),
                      QIcon::fromTheme(QStringLiteral("preferences-desktop-theme")), parent),
      m_environment(environment), m_binder(new PreferenceBinder(environment.defaults, this)),
      m_menuIconButtons(new QButtonGroup(this)) {
    namespace keys = preferencekeys;
    const auto update = [this] { requestMenuUpdate(); };

    QBoxLayout* icon = addGroup(QStringLiteral("Status icon"));
    auto* alternate = new QCheckBox(QStringLiteral("Use an alternative icon:"), this);
    m_binder->bind(alternate, keys::useLegacyMenuIcon, update);
    icon->addWidget(alternate);
    // Positions 0 and 1 are the alternatives the stored index names.
    const QString names[] = {statusIconName(false, true, 0), statusIconName(false, true, 1)};
    const QString titles[] = {QStringLiteral("Classic"), QStringLiteral("Outline")};
    auto* choices = new QHBoxLayout;
    choices->setContentsMargins(24, 0, 0, 0);
    for (int position = 0; position < 2; ++position) {
        auto* radio = new QRadioButton(titles[position], this);
        radio->setIcon(bundledImage(names[position]).value_or(QIcon()));
        radio->setIconSize(QSize(22, 22));
        m_menuIconButtons->addButton(radio, position);
        m_binder->bindEnabled(radio, keys::useLegacyMenuIcon);
        choices->addWidget(radio);
    }
    choices->addStretch(1);
    icon->addLayout(choices);
    connect(m_menuIconButtons, &QButtonGroup::idClicked, this,
            &PreferencesAppearanceController::menuIconIndexSelected);
    auto* counter = new QCheckBox(QStringLiteral("Show the unread count on the status icon"), this);
    m_binder->bind(counter, keys::showUnreadArticlesInMenu, update);
    icon->addWidget(counter);

    QBoxLayout* counts = addGroup(QStringLiteral("Unread counts in the menu"));
    const std::pair<const QString*, QString> countBoxes[] = {
        {&keys::showUnreadArticlesInFeeds, QStringLiteral("Beside each feed")},
        {&keys::showUnreadArticlesInGroups, QStringLiteral("Beside each group")},
    };
    for (const auto& [key, title] : countBoxes) {
        auto* box = new QCheckBox(title, this);
        m_binder->bind(box, *key, update);
        counts->addWidget(box);
    }

    QBoxLayout* items = addGroup(QStringLiteral("Items at the top of the menu"));
    const std::pair<const QString*, QString> itemBoxes[] = {
        {&keys::showUpdateAll, QStringLiteral("Update All")},
        {&keys::showMarkAllRead, QStringLiteral("Mark All as Read")},
        {&keys::showMarkAllUnread, QStringLiteral("Mark All as Unread")},
        {&keys::showOpenAllUnread, QStringLiteral("Open All Unread")},
    };
    for (const auto& [key, title] : itemBoxes) {
        auto* box = new QCheckBox(title, this);
        m_binder->bind(box, *key, update);
        items->addWidget(box);
    }
    finishLayout();
    showStoredIconChoice();
}

void PreferencesAppearanceController::showStoredIconChoice() {
    // Absent reads as 0; an index that names no button (-1 among them) turns none on.
    const qint64 index = m_environment.defaults.integerForKey(preferencekeys::legacyMenuIconIndex);
    if (QAbstractButton* radio = m_menuIconButtons->button(int(index)); radio && index == int(index))
        radio->setChecked(true);
}

void PreferencesAppearanceController::menuIconIndexSelected(int tag) {
    m_environment.defaults.setValue(preferencekeys::legacyMenuIconIndex, qint64(tag));
    // The tray icon shows the choice at once, not at the next rebuild.
    requestMenuUpdate();
}

void PreferencesAppearanceController::requestMenuUpdate() {
    if (m_environment.requestMenuUpdate)
        m_environment.requestMenuUpdate();
}
