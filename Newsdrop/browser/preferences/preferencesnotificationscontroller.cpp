/*
 * Builds the notifications pane: a desktop-notification switch, a spoken-notification switch with
 * a voice pop-up bound to a stored index, and check boxes for each event. None of these changes
 * requests a menu update. The voice list comes from the environment's availableVoiceNames. It is
 * asked for in viewWillAppear and again each time the pop-up opens, never in the constructor.
 * reloadVoices disables the speech row and shows the label while no voice exists. It refills the
 * pop-up only when the list has changed, then refreshes the binder so the stored index selects its
 * voice again.
 */
#include "browser/preferences/preferencesnotificationscontroller.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <functional>
#include <utility>

#include "browser/preferences/preferencebinder.h"
#include "model/preferencekeys.h"
#include "ui/localizedstrings.h"

namespace {

// Asks for the voices each time it is about to open, since voices come and go.
class VoicePopUp : public QComboBox {
  public:
    // `reload` is run before each opening of the list.
    VoicePopUp(std::function<void()> reload, QWidget* parent)
        : QComboBox(parent), m_reload(std::move(reload)) {}

    void showPopup() override {
        // Reloading first makes the list that opens the current one.
        m_reload();
        QComboBox::showPopup();
    }

  private:
    std::function<void()> m_reload;
};

} // namespace

// The pop-up is parented to m_speechControls, which works because the header declares that member
// first and members are initialised in declaration order.
PreferencesNotificationsController::PreferencesNotificationsController(
    const PreferencesEnvironment& environment, QWidget* parent)
    : PreferencesPane(environment, QStringLiteral("Notifications"), QStringLiteral("notifications"),
                      QIcon::fromTheme(QStringLiteral("preferences-desktop-notification")), parent),
      m_speechControls(new QWidget(this)),
      m_voicePopUp(new VoicePopUp([this] { reloadVoices(); }, m_speechControls)),
      m_speechUnavailableLabel(new QLabel(
          localizedString(QStringLiteral("Speech is unavailable: no voices are installed.")), this)) {
    namespace keys = preferencekeys;
    QBoxLayout* how = addGroup(QStringLiteral("Tell me about feed events"));
    // No action is passed, so these switches store their keys without a menu update.
    addCheckBoxes(how, {{keys::useVisualNotifications, QStringLiteral("With desktop notifications")}});
    // The switch and the pop-up sit inside m_speechControls, so disabling that one widget disables
    // both.
    auto* speechRow = new QHBoxLayout(m_speechControls);
    speechRow->setContentsMargins(0, 0, 0, 0);
    speechRow->addWidget(
        makeCheckBox({keys::useSpeechNotifications, QStringLiteral("Spoken, with the voice:")}));
    speechRow->addWidget(m_voicePopUp, 1);
    how->addWidget(m_speechControls);
    m_speechUnavailableLabel->setObjectName(QStringLiteral("speechUnavailableLabel"));
    m_speechUnavailableLabel->setWordWrap(true);
    // Hidden until reloadVoices finds no voice.
    m_speechUnavailableLabel->hide();
    how->addWidget(m_speechUnavailableLabel);
    // The voices are asked for only when the pane shows: the speech engine starts then.
    binder().bind(m_voicePopUp, keys::speechVoiceIndex);
    // Two conditions stack: the pop-up follows the speech switch, and the whole row follows
    // whether any voice exists.
    binder().bindEnabled(m_voicePopUp, keys::useSpeechNotifications);

    addCheckBoxes(addGroup(QStringLiteral("Events")),
                  {{keys::notifyOnNewArticles, QStringLiteral("New articles")},
                   {keys::notifyOnOtherError, QStringLiteral("Feeds that could not be read")},
                   {keys::notifyOnAttention, QStringLiteral("Feeds that need attention")},
                   {keys::notifyOnAuthenticationRequest, QStringLiteral("Feeds that ask for a login")}});
    finishLayout();
}

QStringList PreferencesNotificationsController::voices() const {
    // An unset availableVoiceNames gives an empty list, which reads the same as no voices
    // installed.
    return environment().availableVoiceNames ? environment().availableVoiceNames() : QStringList();
}

void PreferencesNotificationsController::viewWillAppear() {
    // Voices are loaded before the refresh so the stored index is applied to the current list.
    reloadVoices();
    binder().refresh();
}

void PreferencesNotificationsController::reloadVoices() {
    const QStringList names = voices();
    // Without a voice nothing would be spoken, without a word: say so instead. The
    // stored choices stay for a desktop that gains a voice.
    m_speechControls->setEnabled(!names.isEmpty());
    m_speechUnavailableLabel->setVisible(names.isEmpty());
    QStringList shown;
    // The current items are collected so they can be compared with the new names.
    for (int index = 0; index < m_voicePopUp->count(); ++index)
        shown.append(m_voicePopUp->itemText(index));
    // An unchanged list keeps the pop-up and its selection as they are and skips the refresh.
    if (names == shown)
        return;
    {
        // Clearing passes through index -1, and refilling sets a new index. With signals blocked,
        // neither emits an index change while the list is rebuilt.
        const QSignalBlocker blocker(m_voicePopUp);
        m_voicePopUp->clear();
        m_voicePopUp->addItems(names);
    }
    // The stored position names a voice of the new list.
    binder().refresh();
}
