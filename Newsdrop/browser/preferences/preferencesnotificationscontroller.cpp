#include "browser/preferences/preferencesnotificationscontroller.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>
#include <functional>
#include <utility>

#include "browser/preferences/preferencebinder.h"
#include "model/preferencekeys.h"

namespace {

// Asks for the voices each time it is about to open, since voices come and go.
class VoicePopUp : public QComboBox {
  public:
    VoicePopUp(std::function<void()> reload, QWidget* parent)
        : QComboBox(parent), m_reload(std::move(reload)) {}

    void showPopup() override {
        m_reload();
        QComboBox::showPopup();
    }

  private:
    std::function<void()> m_reload;
};

} // namespace

PreferencesNotificationsController::PreferencesNotificationsController(
    const PreferencesEnvironment& environment, QWidget* parent)
    : PreferencesPane(QStringLiteral("Notifications"), QStringLiteral("notifications"),
                      QIcon::fromTheme(QStringLiteral("preferences-desktop-notification")), parent),
      m_environment(environment), m_binder(new PreferenceBinder(environment.defaults, this)),
      m_voicePopUp(new VoicePopUp([this] { reloadVoices(); }, this)) {
    namespace keys = preferencekeys;
    QBoxLayout* how = addGroup(QStringLiteral("Tell me about feed events"));
    auto* visual = new QCheckBox(QStringLiteral("With desktop notifications"), this);
    m_binder->bind(visual, keys::useVisualNotifications);
    how->addWidget(visual);
    auto* speech = new QCheckBox(QStringLiteral("Spoken, with the voice:"), this);
    m_binder->bind(speech, keys::useSpeechNotifications);
    auto* speechRow = new QHBoxLayout;
    speechRow->addWidget(speech);
    speechRow->addWidget(m_voicePopUp, 1);
    how->addLayout(speechRow);
    // The voices are asked for only when the pane shows: the speech engine starts then.
    m_binder->bind(m_voicePopUp, keys::speechVoiceIndex);
    m_binder->bindEnabled(m_voicePopUp, keys::useSpeechNotifications);

    QBoxLayout* which = addGroup(QStringLiteral("Events"));
    const std::pair<const QString*, QString> events[] = {
        {&keys::notifyOnNewArticles, QStringLiteral("New articles")},
        {&keys::notifyOnOtherError, QStringLiteral("Feeds that could not be read")},
        {&keys::notifyOnAttention, QStringLiteral("Feeds that need attention")},
        {&keys::notifyOnAuthenticationRequest, QStringLiteral("Feeds that ask for a login")},
    };
    for (const auto& [key, title] : events) {
        auto* box = new QCheckBox(title, this);
        m_binder->bind(box, *key);
        which->addWidget(box);
    }
    finishLayout();
}

QStringList PreferencesNotificationsController::voices() const {
    return m_environment.availableVoiceNames ? m_environment.availableVoiceNames() : QStringList();
}

void PreferencesNotificationsController::viewWillAppear() {
    reloadVoices();
    m_binder->refresh();
}

void PreferencesNotificationsController::reloadVoices() {
    const QStringList names = voices();
    QStringList shown;
    for (int index = 0; index < m_voicePopUp->count(); ++index)
        shown.append(m_voicePopUp->itemText(index));
    if (names == shown)
        return;
    {
        const QSignalBlocker blocker(m_voicePopUp);
        m_voicePopUp->clear();
        m_voicePopUp->addItems(names);
    }
    // The stored position names a voice of the new list.
    m_binder->refresh();
}
