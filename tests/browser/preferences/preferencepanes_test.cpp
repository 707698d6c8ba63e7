/*
 * Checks the menu, appearance, feeds-browser, collections-view and notifications preference panes
 * against a test harness. The harness records the calls each pane makes, feeds it voice names and
 * holds the user defaults. A helper changes any bound control the way a user would and returns the
 * value the key should then hold. A table of every bound key checks three things: the key is
 * stored before the pane's call or notification runs, at most one call goes out, and the right
 * kind of update follows. Further tests cover controls following keys changed elsewhere, colour
 * wells, the menu icon choice and the speech voice list.
 */
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <memory>

#include "browser/preferences/colorwell.h"
#include "browser/preferences/preferencebinder.h"
#include "browser/preferences/preferencesappearancecontroller.h"
#include "browser/preferences/preferencescollectionsviewcontroller.h"
#include "browser/preferences/preferencesfeedsbrowsercontroller.h"
#include "browser/preferences/preferencesmenucontroller.h"
#include "browser/preferences/preferencesnotificationscontroller.h"
#include "model/colorarchive.h"
#include "model/preferencekeys.h"
#include "preferencesharness.h"
#include "ui/storedcolor.h"
#include "model/notificationnames.h"

namespace {

namespace keys = preferencekeys;

// Changes the control as the user would; the value the key should then hold.
QVariant change(QObject* control) {
    // A click toggles the check box, so the returned value is its new state.
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        box->click();
        return box->isChecked();
    }
    if (auto* popUp = qobject_cast<QComboBox*>(control)) {
        // Steps to the next entry and wraps around at the end. With 3 entries, index 2 goes to 0.
        // The result is returned as qint64 to match how integer keys are read back.
        const int index = (popUp->currentIndex() + 1) % popUp->count();
        popUp->setCurrentIndex(index);
        return qint64(index);
    }
    if (auto* field = qobject_cast<QDoubleSpinBox*>(control)) {
        // The value is read back after being set, so the returned value matches whatever the spin
        // box kept if the step was clamped at its maximum.
        field->setValue(field->value() + 1.5);
        return field->value();
    }
    // Any other kind of control fails the test. An invalid QVariant is returned so the comparison
    // that follows also fails.
    ADD_FAILURE() << "no control a user changes: " << control->metaObject()->className();
    return {};
}

// Builds all five panes on one environment, so they share the harness's defaults and record their
// calls in the same list.
struct Panes {
    explicit Panes(const PreferencesEnvironment& environment)
        : appearance(environment), menu(environment), feedsBrowser(environment), collections(environment),
          notifications(environment) {}

    // Order matters only to the lookup in the big test, which takes the first binder that has a
    // control for a key.
    [[nodiscard]] std::vector<PreferenceBinder*> binders() {
        return {&appearance.binder(), &menu.binder(), &feedsBrowser.binder(), &collections.binder(),
                &notifications.binder()};
    }

    PreferencesAppearanceController appearance;
    PreferencesMenuController menu;
    PreferencesFeedsBrowserController feedsBrowser;
    PreferencesCollectionsViewController collections;
    PreferencesNotificationsController notifications;
};

} // namespace

TEST(PreferencePanes, EveryBoundKeyIsStoredByItsControlBeforeItsActionRunsOnce) {
    // The kind of follow-up a changed key should cause: none, one "menu" call, or one "sync" call
    // followed by the collections notification.
    enum class Sends { nothing, menuUpdate, collections };
    const struct Row {
        // Holds a reference to the key constants themselves rather than a copy.
        const QString& key;
        Sends sends;
    } rows[] = {
        // Read by the status menu: a rebuild shows them.
        {keys::useLegacyMenuIcon, Sends::menuUpdate},
        {keys::showUnreadArticlesInMenu, Sends::menuUpdate},
        {keys::showUnreadArticlesInFeeds, Sends::menuUpdate},
        {keys::showUnreadArticlesInGroups, Sends::menuUpdate},
        {keys::showUpdateAll, Sends::menuUpdate},
        {keys::showMarkAllRead, Sends::menuUpdate},
        {keys::showMarkAllUnread, Sends::menuUpdate},
        {keys::showOpenAllUnread, Sends::menuUpdate},
        {keys::markMenuItems, Sends::menuUpdate},
        {keys::markMenuItemsWhenRead, Sends::menuUpdate},
        {keys::useShortArticleNames, Sends::menuUpdate},
        {keys::allowFeedArticlePreview, Sends::menuUpdate},
        {keys::allowCustomColorForReadArticles, Sends::menuUpdate},
        {keys::allowCustomColorForUnreadArticles, Sends::menuUpdate},
        {keys::allowBoldTextForUnreadArticles, Sends::menuUpdate},
        {keys::useCustomFontSizeForPreview, Sends::menuUpdate},
        {keys::customFontSizeForPreview, Sends::menuUpdate},
        {keys::showFeedsBrowser, Sends::menuUpdate},
        // The menu and the sidebar both show collections.
        {keys::showTodayCollectionInMenu, Sends::collections},
        {keys::showUnreadCollectionInMenu, Sends::collections},
        {keys::showSavedArticlesCollectionInMenu, Sends::collections},
        {keys::showTodayCollectionInFeedsBrowser, Sends::collections},
        {keys::showUnreadCollectionInFeedsBrowser, Sends::collections},
        {keys::showSavedArticlesCollectionInFeedsBrowser, Sends::collections},
        // Read when they are needed: nothing to tell.
        {keys::hideFBOnStartup, Sends::nothing},
        {keys::allowFBOpenFeed, Sends::nothing},
        {keys::allowFBOpenArticles, Sends::nothing},
        {keys::warnWhenOpeningArticles, Sends::nothing},
        {keys::useVisualNotifications, Sends::nothing},
        {keys::useSpeechNotifications, Sends::nothing},
        {keys::speechVoiceIndex, Sends::nothing},
        {keys::notifyOnNewArticles, Sends::nothing},
        {keys::notifyOnOtherError, Sends::nothing},
        {keys::notifyOnAttention, Sends::nothing},
        {keys::notifyOnAuthenticationRequest, Sends::nothing},
    };
    PreferencesHarness harness;
    Panes panes(harness.environment());
    // The notifications pane fills its voice list when it is shown, so its voice pop-up has
    // entries for change() to cycle through.
    panes.notifications.viewWillAppear();
    QStringList bound;
    for (PreferenceBinder* binder : panes.binders())
        bound += binder->keys();
    QStringList listed;
    for (const Row& row : rows)
        listed.append(row.key);
    bound.sort();
    listed.sort();
    // Both lists are sorted before comparing. The table must then name exactly the keys the
    // binders bind, with no key missing and none extra.
    EXPECT_EQ(bound, listed);

    int notifications = 0;
    QVariant storedAtNotification;
    QString key;
    // Records how many collection notifications arrive and what the current key holds at that
    // moment. The key is captured by reference and is updated for each row.
    const auto observation = harness.center().addObserver(
        notificationnames::preferencesDidUpdateCollections, nullptr, [&](const platform::Notification&) {
            ++notifications;
            storedAtNotification = harness.defaults().objectForKey(key);
        });
    QVariant storedAtCall;
    // The harness runs this on every recorded call, capturing the stored value at the time of the
    // call. A mismatch would show the action running before the key was written.
    harness.onCall = [&](const QString&) { storedAtCall = harness.defaults().objectForKey(key); };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key.toStdString());
        key = row.key;
        QObject* control = nullptr;
        // Keeps the first control found among the five binders and ignores later binders.
        for (PreferenceBinder* binder : panes.binders())
            control = control ? control : binder->control(row.key);
        ASSERT_TRUE(control);
        // A user can change only what is enabled: the switches the others depend on go on first.
        for (const QString& switchKey :
             {keys::markMenuItems, keys::useLegacyMenuIcon, keys::useCustomFontSizeForPreview,
              keys::allowCustomColorForReadArticles, keys::allowCustomColorForUnreadArticles,
              keys::useSpeechNotifications})
            harness.defaults().setValue(switchKey, true);
        // Every switch above was set on, so any control that depends on a switch must be enabled
        // now.
        ASSERT_TRUE(qobject_cast<QWidget*>(control)->isEnabled());
        harness.calls.clear();
        notifications = 0;
        // Cleared for each row so that one row's calls and captured values cannot satisfy the next
        // row.
        storedAtCall = storedAtNotification = QVariant();

        const QVariant expected = change(control);
        // The key must already hold the new value as soon as the change returns.
        EXPECT_EQ(harness.defaults().objectForKey(row.key), expected);
        switch (row.sends) {
        case Sends::nothing:
            EXPECT_TRUE(harness.calls.isEmpty()) << harness.calls.join(", ").toStdString();
            EXPECT_EQ(notifications, 0);
            break;
        case Sends::menuUpdate:
            EXPECT_EQ(harness.calls, QStringList{"menu"});
            EXPECT_EQ(storedAtCall, expected);
            EXPECT_EQ(notifications, 0);
            break;
        case Sends::collections:
            // The sync path first, then the sidebar hears of it; both see the new value.
            EXPECT_EQ(harness.calls, QStringList{"sync"});
            EXPECT_EQ(storedAtCall, expected);
            EXPECT_EQ(notifications, 1);
            EXPECT_EQ(storedAtNotification, expected);
            break;
        }
    }
}

TEST(PreferencePanes, ControlsFollowKeysChangedElsewhereWithoutSendingActions) {
    PreferencesHarness harness;
    Panes panes(harness.environment());
    auto* box = qobject_cast<QCheckBox*>(panes.menu.binder().control(keys::useShortArticleNames));
    ASSERT_TRUE(box);
    const bool before = box->isChecked();
    // Writing the key directly, with no user action, must update the check box.
    harness.defaults().setValue(keys::useShortArticleNames, !before);
    EXPECT_EQ(box->isChecked(), !before);

    // A control that only means something while its switch is on follows the switch.
    QWidget* size = qobject_cast<QWidget*>(panes.menu.binder().control(keys::customFontSizeForPreview));
    // Turning the switch off through the defaults must disable the dependent size field, and
    // turning it on must enable it again.
    harness.defaults().setValue(keys::useCustomFontSizeForPreview, false);
    EXPECT_FALSE(size->isEnabled());
    harness.defaults().setValue(keys::useCustomFontSizeForPreview, true);
    EXPECT_TRUE(size->isEnabled());
    // None of these outside changes may trigger a pane call.
    EXPECT_TRUE(harness.calls.isEmpty());
}

TEST(PreferencePanes, ColourWellStoresWhatTheMenuDecodesAndAsksForOneUpdate) {
    PreferencesHarness harness;
    // The stored colour shows in the well; undecodable data leaves the well's own.
    harness.defaults().setValue(keys::customColorForReadArticles,
                                *colorarchive::archive({0.25, 0.5, 0.75, 1}));
    harness.defaults().setValue(keys::customColorForUnreadArticles, QByteArray("not an archive"));
    harness.defaults().setValue(keys::allowCustomColorForUnreadArticles, true);
    PreferencesMenuController pane(harness.environment());
    EXPECT_EQ(pane.readArticlesColorWell()->color(), QColor::fromRgbF(0.25f, 0.5f, 0.75f));
    // The unread well cannot decode its stored bytes, so it keeps its own initial colour, black.
    EXPECT_EQ(pane.unreadArticlesColorWell()->color(), QColor(Qt::black));

    ColorWell* well = pane.unreadArticlesColorWell();
    // Clicking the well opens its colour dialog. Accepting the dialog with the chosen colour acts
    // as the user's choice.
    well->click();
    QColorDialog* dialog = well->dialog();
    ASSERT_TRUE(dialog);
    const QColor chosen = QColor::fromRgb(200, 30, 60, 128);
    dialog->setCurrentColor(chosen);
    dialog->accept();

    EXPECT_EQ(harness.calls, QStringList{"menu"});
    const std::optional<QColor> decoded = storedColor(harness.defaults(), keys::customColorForUnreadArticles);
    ASSERT_TRUE(decoded);
    // Only the rgba values are compared, so a colour that carries alpha survives the archive round
    // trip.
    EXPECT_EQ(decoded->rgba(), chosen.rgba());
    EXPECT_EQ(well->color(), chosen);
    // The other colour is untouched.
    EXPECT_EQ(storedColor(harness.defaults(), keys::customColorForReadArticles)->rgba(),
              QColor::fromRgbF(0.25f, 0.5f, 0.75f).rgba());
}

TEST(PreferencePanes, MenuIconChoiceShowsTheStoredIndexAndAsksForAMenuUpdate) {
    const struct Row {
        const char* name;
        QVariant stored; // invalid: absent
        int checked;     // -1: none
    } rows[] = {
        {"absent reads 0", QVariant(), 0},
        {"second", qint64(1), 1},
        {"the default glyph", qint64(-1), -1},
        {"out of range", qint64(7), -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PreferencesHarness harness;
        // The icon choice is turned on first, which the earlier test's list of switches shows is
        // needed for its dependent controls to be enabled.
        harness.defaults().setValue(keys::useLegacyMenuIcon, true);
        if (row.stored.isValid())
            harness.defaults().setValue(keys::legacyMenuIconIndex, row.stored);
        PreferencesAppearanceController pane(harness.environment());
        QButtonGroup* icons = pane.menuIconButtons();
        EXPECT_EQ(icons->checkedId(), row.checked);

        // Clicks a button that is not already checked, so the click is a real change. For example,
        // with none checked (-1) it clicks button 1 and expects 1 to be stored.
        QAbstractButton* other = icons->button(row.checked == 1 ? 0 : 1);
        other->click();
        // The value stored is the button's id in the group, not its position in the layout.
        EXPECT_EQ(harness.defaults().integerForKey(keys::legacyMenuIconIndex), icons->id(other));
        // The tray icon follows at once.
        EXPECT_EQ(harness.calls, QStringList{"menu"});
    }
}

TEST(PreferencePanes, VoicesAreAskedForAfreshEachTimeThePaneShows) {
    PreferencesHarness harness;
    // The stored voice position is 1, the second name in the harness's list.
    harness.defaults().setValue(keys::speechVoiceIndex, 1);
    PreferencesNotificationsController pane(harness.environment());
    QComboBox* voices = pane.voicePopUp();
    pane.viewWillAppear();
    EXPECT_EQ(voices->currentText(), "Bruno");

    harness.voiceNames = {"Dana", "Emil"};
    // Counts earlier voice reads so the check below proves that each showing asks again rather
    // than reusing a cached list.
    const qsizetype reads = harness.calls.count("voices");
    pane.viewWillAppear();
    EXPECT_EQ(harness.calls.count("voices"), reads + 1);
    EXPECT_EQ(voices->count(), 2);
    EXPECT_EQ(voices->currentText(), "Emil");
    EXPECT_EQ(pane.voices(), harness.voiceNames);

    // A position outside the list chooses no voice; the notifier speaks with the default one.
    harness.voiceNames = {"Dana"};
    pane.viewWillAppear();
    EXPECT_EQ(voices->currentIndex(), -1);
    EXPECT_EQ(harness.defaults().integerForKey(keys::speechVoiceIndex), 1);
}

TEST(PreferencePanes, WithoutVoicesTheNotificationsPaneSaysSpeechIsUnavailable) {
    PreferencesHarness harness;
    harness.defaults().setValue(keys::useSpeechNotifications, true);
    harness.voiceNames = {};
    PreferencesNotificationsController pane(harness.environment());
    pane.viewWillAppear();
    EXPECT_TRUE(pane.speechUnavailableLabel()->isVisibleTo(&pane));
    EXPECT_FALSE(pane.speechUnavailableLabel()->text().isEmpty());
    // The speak check box is the only QCheckBox that findChild needs to return inside the speech
    // controls.
    auto* speak = pane.speechControls()->findChild<QCheckBox*>();
    ASSERT_TRUE(speak);
    EXPECT_FALSE(speak->isEnabled());
    EXPECT_FALSE(pane.voicePopUp()->isEnabled());
    // The choice stays for a desktop that gains a voice.
    EXPECT_TRUE(harness.defaults().boolForKey(keys::useSpeechNotifications));

    harness.voiceNames = {"Alice"};
    // With a voice available again, showing the pane hides the label and re-enables both controls.
    pane.viewWillAppear();
    EXPECT_FALSE(pane.speechUnavailableLabel()->isVisibleTo(&pane));
    EXPECT_TRUE(speak->isEnabled());
    EXPECT_TRUE(pane.voicePopUp()->isEnabled());
}
