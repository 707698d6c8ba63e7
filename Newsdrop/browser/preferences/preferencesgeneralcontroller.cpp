/*
 * Builds the general pane from check boxes, two radio buttons and two reset buttons, none of them
 * tied through the binder. viewWillAppear copies the stored values into the controls each time the
 * pane is shown, and each control's click handler writes the preference or calls the operation
 * that reaches the desktop. Handlers that can fail or be cancelled put their box back with
 * putBack, whose signal blocking keeps the toggled signal quiet while the box is reset. The reset
 * buttons act at once, with no confirmation.
 */
#include "browser/preferences/preferencesgeneralcontroller.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "model/defaultfeedreader.h"
#include "model/feedsmanager.h"
#include "model/preferencekeys.h"
#include "platform/userdefaults.h"
#include "ui/alertpresenter.h"

namespace {

// Sets a box without running its action.
void putBack(QAbstractButton* box, bool isOn) {
    const QSignalBlocker blocker(box);
    box->setChecked(isOn);
}

} // namespace

// The member initializers create every widget before the body lays them out, so the accessors are
// valid as soon as construction ends.
PreferencesGeneralController::PreferencesGeneralController(const PreferencesEnvironment& environment,
                                                           QWidget* parent)
    : PreferencesPane(environment, QStringLiteral("General"), QStringLiteral("general"),
                      QIcon::fromTheme(QStringLiteral("preferences-system")), parent),
      m_setDefaultFeedReaderButton(new QCheckBox(QStringLiteral("Open feed links with Newsdrop"), this)),
      m_launchOnLoginButton(new QCheckBox(QStringLiteral("Start Newsdrop when I log in"), this)),
      m_showBadgeInDockButton(
          new QCheckBox(QStringLiteral("Show the unread count on the launcher icon"), this)),
      m_hideInDockButton(new QCheckBox(QStringLiteral("Hide the launcher icon (after a restart)"), this)),
      m_articleOpensButtons(new QButtonGroup(this)),
      m_resetIconCacheButton(new QPushButton(QStringLiteral("Reset Icon Cache"), this)),
      m_resetAllCachesButton(new QPushButton(QStringLiteral("Reset All Caches"), this)) {
    QBoxLayout* desktop = addGroup(QStringLiteral("Desktop"));
    for (QCheckBox* box :
         {m_setDefaultFeedReaderButton, m_launchOnLoginButton, m_showBadgeInDockButton, m_hideInDockButton})
        desktop->addWidget(box);
    // clicked fires only for user clicks, so the programmatic changes made in viewWillAppear never
    // reach these handlers.
    connect(m_setDefaultFeedReaderButton, &QCheckBox::clicked, this,
            &PreferencesGeneralController::toggleDefaultFeedReader);
    connect(m_launchOnLoginButton, &QCheckBox::clicked, this,
            &PreferencesGeneralController::toggleLaunchOnLogin);
    connect(m_showBadgeInDockButton, &QCheckBox::clicked, this,
            &PreferencesGeneralController::toggleDockBadge);
    connect(m_hideInDockButton, &QCheckBox::clicked, this,
            &PreferencesGeneralController::toggleBackgroundOnly);

    // The radio buttons' ids are their positions, which the stored index counts.
    QBoxLayout* articles = addGroup(QStringLiteral("Choosing an article"));
    const QString choices[] = {QStringLiteral("Opens the article"),
                               QStringLiteral("Plays its audio or video, when it has some")};
    for (int position = 0; position < 2; ++position) {
        auto* radio = new QRadioButton(choices[position], this);
        m_articleOpensButtons->addButton(radio, position);
        articles->addWidget(radio);
    }
    connect(m_articleOpensButtons, &QButtonGroup::idClicked, this,
            &PreferencesGeneralController::updateArticleOpens);

    QBoxLayout* caches = addGroup(QStringLiteral("Caches"));
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_resetIconCacheButton);
    buttonRow->addWidget(m_resetAllCachesButton);
    buttonRow->addStretch(1);
    caches->addLayout(buttonRow);
    connect(m_resetIconCacheButton, &QPushButton::clicked, this,
            &PreferencesGeneralController::resetIconCache);
    connect(m_resetAllCachesButton, &QPushButton::clicked, this,
            &PreferencesGeneralController::resetAllCaches);
    finishLayout();
}

void PreferencesGeneralController::viewWillAppear() {
    namespace keys = preferencekeys;
    const platform::UserDefaults& defaults = environment().defaults;
    // The box shows on when the desktop reports this program as the handler, or when the stored
    // isDefaultReader key says so.
    putBack(m_setDefaultFeedReaderButton,
            isDefaultFeedReader() || defaults.boolForKey(keys::isDefaultReader));
    putBack(m_launchOnLoginButton, defaults.boolForKey(keys::launchOnLogin));
    putBack(m_showBadgeInDockButton, defaults.boolForKey(keys::showBadgeInDock));
    putBack(m_hideInDockButton, defaults.boolForKey(keys::hideInDock));
    const qint64 selected = defaults.integerForKey(keys::articlesOpensSelectedIndex);
    // An exclusive group cannot turn every button off, which an index that names
    // none of them asks for.
    m_articleOpensButtons->setExclusive(false);
    for (QAbstractButton* radio : m_articleOpensButtons->buttons())
        putBack(radio, m_articleOpensButtons->id(radio) == selected);
    m_articleOpensButtons->setExclusive(true);
}

bool PreferencesGeneralController::isDefaultFeedReader() const {
    return DefaultFeedReader(environment().defaults, environment().ownDesktopFileId).isDefault();
}

void PreferencesGeneralController::toggleDefaultFeedReader(bool isOn) {
    DefaultFeedReader reader(environment().defaults, environment().ownDesktopFileId);
    // Turning off calls giveBack. Turning on calls becomeDefault, and when that reports false the
    // box is put back to off.
    if (!isOn)
        reader.giveBack();
    else if (!reader.becomeDefault())
        putBack(m_setDefaultFeedReaderButton, false);
}

void PreferencesGeneralController::toggleLaunchOnLogin(bool isOn) {
    platform::UserDefaults& defaults = environment().defaults;
    // Stored before the desktop is changed. An empty callback counts as success, so then only the
    // preference changes.
    defaults.setValue(preferencekeys::launchOnLogin, isOn);
    if (!environment().setLaunchOnLogin || environment().setLaunchOnLogin(isOn))
        return;
    // The shell has printed why; the box and the preference show the desktop's state.
    defaults.setValue(preferencekeys::launchOnLogin, !isOn);
    putBack(m_launchOnLoginButton, !isOn);
    // The message follows the requested state; for example, a failed attempt to turn it on reports
    // that the program could not add itself.
    AlertPresenter::runSheetOrModal(
        {QStringLiteral("Could not set launch on login"),
         isOn ? QStringLiteral("Newsdrop could not add itself to the programs started at login.")
              : QStringLiteral("Newsdrop could not remove itself from the programs started at login."),
         {QStringLiteral("OK")},
         QMessageBox::Warning});
}

void PreferencesGeneralController::toggleDockBadge(bool isOn) {
    // Stored before the callback, so the badge update reads the new setting. Without a callback,
    // only the preference changes.
    environment().defaults.setValue(preferencekeys::showBadgeInDock, isOn);
    if (environment().updateDockBadge)
        environment().updateDockBadge();
}

void PreferencesGeneralController::toggleBackgroundOnly(bool isOn) {
    // Read before the alert, because the box already shows the clicked state; Cancel puts this
    // value back.
    const bool old = environment().defaults.boolForKey(preferencekeys::hideInDock);
    const AlertPresenter::Alert alert{
        QStringLiteral("Restart required!"),
        QStringLiteral(
            "This operation will take effect when you restart Newsdrop. Do you still want to change it?"),
        {QStringLiteral("OK"), QStringLiteral("Cancel")}};
    AlertPresenter::runSheetOrModal(
        alert, [self = QPointer<PreferencesGeneralController>(this), isOn, old](int response) {
            // The pane can be gone by the time the alert is answered, so the callback holds a
            // guarded pointer and then does nothing.
            if (!self)
                return;
            // OK stores the new value and syncs the defaults; Cancel restores the box and leaves
            // the preference untouched.
            if (response == AlertPresenter::FirstButtonReturn) {
                self->environment().defaults.setValue(preferencekeys::hideInDock, isOn);
                (void)self->environment().defaults.sync();
            } else if (response == AlertPresenter::SecondButtonReturn) {
                putBack(self->m_hideInDockButton, old);
            }
        });
}

void PreferencesGeneralController::updateArticleOpens(int tag) {
    // The tag is the clicked button's id, which is its position.
    environment().defaults.setValue(preferencekeys::articlesOpensSelectedIndex, qint64(tag));
}

void PreferencesGeneralController::resetIconCache() {
    FeedsManager& manager = environment().feedsManager;
    // Clears the images of every feed the manager lists.
    manager.clearFeedImages(manager.feeds());
}

void PreferencesGeneralController::resetAllCaches() {
    // Does nothing when the shell gave no callback.
    if (environment().removeAllItemFiles)
        environment().removeAllItemFiles();
}
