#include "app/notifier/feedeventnotifier.h"

#include "app/notifier/desktopnotifications.h"
#include "app/notifier/qtspeechengine.h"
#include "buildconfig.h"
#include "model/preferencekeys.h"
#include "platform/userdefaults.h"
#include "ui/localizedstrings.h"

namespace {
// Speech runs at roughly fifteen characters a second; this leaves ample room.
constexpr std::chrono::milliseconds watchdogPerCharacter{150};

template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;
} // namespace

FeedEventNotifier::FeedEventNotifier(platform::UserDefaults& defaults,
                                     std::unique_ptr<UserNotificationSender> notifications,
                                     SpeechEngineFactory makeSpeechEngine, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_notifications(std::move(notifications)),
      m_makeSpeechEngine(std::move(makeSpeechEngine)) {
    if (!m_notifications)
        m_notifications = std::make_unique<DesktopNotifications>(QString::fromUtf8(buildconfig::appId));
    if (!m_makeSpeechEngine)
        m_makeSpeechEngine = [] { return std::make_unique<QtSpeechEngine>(); };
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, [this] { utteranceDidFinish(); });
}

FeedEventNotifier::~FeedEventNotifier() = default;

QString FeedEventNotifier::eventTitle(const EventKind& kind) {
    return std::visit(
        Overloaded{
            [](const NewArticles& event) {
                return localizedString(event.feedItem->name() + QStringLiteral(" has new articles!"));
            },
            [](const Error& event) {
                return localizedString(event.feedItem->name() +
                                       QStringLiteral(" could not be updated because of an error."));
            },
            [](const AuthenticationRequest&) {
                return localizedString(QStringLiteral("Feed requested authentication."));
            },
            [](const Attention& event) { return localizedString(event.title); },
            [](const Custom& event) { return localizedString(event.title); },
        },
        kind);
}

void FeedEventNotifier::notifyNewArticles(const FeedItemPtr& item,
                                          const std::vector<FeedItemArticlePtr>& articles) {
    if (!m_defaults.boolForKey(preferencekeys::notifyOnNewArticles))
        return;
    qint64 unread = 0;
    for (const FeedItemArticlePtr& article : articles) {
        if (article && article->entry() && article->entry()->state() != VellumEntry::State::read)
            ++unread;
    }
    if (unread == 0)
        return;
    // One call fills every placeholder, so a name holding "%1" stays as written.
    const QString text =
        localizedString(QStringLiteral("%1 has %2 new %3."))
            .arg(item->name(), QString::number(unread),
                 localizedString(unread == 1 ? QStringLiteral("article") : QStringLiteral("articles")));
    const QString title = eventTitle(NewArticles{item, articles});
    showUserNotification(title, text);
    speak(text);
}

void FeedEventNotifier::notifyError(const FeedItemPtr& item) {
    if (!m_defaults.boolForKey(preferencekeys::notifyOnOtherError))
        return;
    const QString text =
        localizedString(QStringLiteral("An error occurred while accessing %1.")).arg(item->name());
    const QString title = eventTitle(Error{item});
    showUserNotification(title, text);
    speak(text);
}

void FeedEventNotifier::showUserNotification(const QString& title, const QString& text) {
    if (!m_defaults.boolForKey(preferencekeys::useVisualNotifications))
        return;
    m_notifications->deliver(title, text);
}

void FeedEventNotifier::speak(const QString& text) {
    if (!m_defaults.boolForKey(preferencekeys::useSpeechNotifications))
        return;
    if (m_isSpeaking) {
        m_speechQueue.push_back(text);
        return;
    }
    speakNow(text);
}

void FeedEventNotifier::speakNow(const QString& text) {
    SpeechEngine& engine = speechSynthesizer();
    m_isSpeaking = true;
    m_watchdog.start(m_watchdogBase + watchdogPerCharacter * text.size());
    // The stored position may come from another voice list: outside this one the
    // default voice speaks.
    const qint64 index = m_defaults.integerForKey(preferencekeys::speechVoiceIndex);
    std::optional<qsizetype> voice;
    if (index >= 0 && index < engine.voiceNames().size())
        voice = static_cast<qsizetype>(index);
    engine.say(text, voice);
}

void FeedEventNotifier::utteranceDidFinish() {
    m_watchdog.stop();
    m_isSpeaking = false;
    // Texts queued while speech was on are still spoken after it was switched off.
    if (m_speechQueue.empty())
        return;
    const QString next = m_speechQueue.front();
    m_speechQueue.pop_front();
    speakNow(next);
}

QStringList FeedEventNotifier::availableVoiceNames() {
    return speechSynthesizer().voiceNames();
}

SpeechEngine& FeedEventNotifier::speechSynthesizer() {
    if (!m_speechSynthesizer) {
        m_speechSynthesizer = m_makeSpeechEngine();
        connect(m_speechSynthesizer.get(), &SpeechEngine::utteranceEnded, this,
                [this] { utteranceDidFinish(); });
    }
    return *m_speechSynthesizer;
}
