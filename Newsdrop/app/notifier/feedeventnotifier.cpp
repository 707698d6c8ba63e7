/*
 * Turns feed events into user notifications and speech, in batches. New-article and error reports
 * are merged per feed and held until events stop for the quiet interval or the longest interval
 * runs out, whichever comes first. Then one summary for news and one for errors go to the
 * notification sender and the speech engine. Speech is serialized: while one text is spoken, the
 * rest queue, and a watchdog ends an utterance whose end signal never arrives.
 */
#include "app/notifier/feedeventnotifier.h"

#include <algorithm>
#include <utility>

#include "app/notifier/desktopnotifications.h"
#include "app/notifier/qtspeechengine.h"
#include "buildconfig.h"
#include "model/preferencekeys.h"
#include "platform/userdefaults.h"
#include "ui/localizedstrings.h"

namespace {
// Speech runs at roughly fifteen characters a second; this leaves ample room.
constexpr std::chrono::milliseconds watchdogPerCharacter{150};

// "1 article", "2 articles": the word for the count, looked up like every text.
QString counted(qint64 count, const char* singular, const char* plural) {
    // Only a count of exactly 1 takes the singular word, so zero reads as plural.
    return QString::number(count) + QLatin1Char(' ') +
           localizedString(QString::fromLatin1(count == 1 ? singular : plural));
}

// Lets std::visit in eventTitle take one lambda per event kind.
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;
} // namespace

FeedEventNotifier::FeedEventNotifier(platform::UserDefaults& defaults,
                                     std::unique_ptr<UserNotificationSender> notifications,
                                     SpeechEngineFactory makeSpeechEngine, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_notifications(std::move(notifications)),
      m_makeSpeechEngine(std::move(makeSpeechEngine)) {
    // A null sender or an empty factory falls back to the defaults, so both are usable after
    // construction.
    if (!m_notifications)
        m_notifications = std::make_unique<DesktopNotifications>(QString::fromUtf8(buildconfig::appId));
    if (!m_makeSpeechEngine)
        m_makeSpeechEngine = [] { return std::make_unique<QtSpeechEngine>(); };
    m_watchdog.setSingleShot(true);
    // A watchdog timeout is handled like the engine's end signal, so the speech queue moves on
    // even when no end signal comes.
    connect(&m_watchdog, &QTimer::timeout, this, [this] { utteranceDidFinish(); });
    m_quietTimer.setSingleShot(true);
    connect(&m_quietTimer, &QTimer::timeout, this, &FeedEventNotifier::quietTimerDidFire);
    m_longestTimer.setSingleShot(true);
    connect(&m_longestTimer, &QTimer::timeout, this, &FeedEventNotifier::deliverPendingEvents);
}

// Takes effect the next time a timer is started; running timers keep their current intervals.
void FeedEventNotifier::setCoalescingWindow(std::chrono::milliseconds quiet,
                                            std::chrono::milliseconds longest) {
    m_quiet = quiet;
    m_longest = longest;
}

void FeedEventNotifier::holdUntilQuiet() {
    // Not restarted at every event: at start thousands of refreshes report, and each
    // restart walks every timer of the main thread.
    m_sinceLastEvent.start();
    // Both timers start only when idle. The quiet timer is checked against the elapsed time when
    // it fires. The longest timer caps the total delay from the first held event.
    if (!m_quietTimer.isActive())
        m_quietTimer.start(m_quiet);
    if (!m_longestTimer.isActive())
        m_longestTimer.start(m_longest);
}

void FeedEventNotifier::quietTimerDidFire() {
    const std::chrono::milliseconds quietFor(m_sinceLastEvent.elapsed());
    // With a 2 s quiet window and events at 0 s and 1.5 s, the timer fires at 2 s and finds only
    // 0.5 s of quiet. It rearms for 1.5 s and delivers at 3.5 s.
    if (quietFor < m_quiet) {
        m_quietTimer.start(m_quiet - quietFor);
        return;
    }
    deliverPendingEvents();
}

void FeedEventNotifier::deliverPendingEvents() {
    // Both timers stop, whichever one fired, so the next event opens a fresh window.
    m_quietTimer.stop();
    m_longestTimer.stop();
    tellNews();
    tellErrors();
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
        // Only articles with an entry that is not read are counted. Null articles and entries are
        // skipped in the count but still kept in the held list.
        if (article && article->entry() && article->entry()->state() != VellumEntry::State::read)
            ++unread;
    }
    if (unread == 0)
        return;
    // Two refreshes of one subscription within the window are one piece of news.
    auto held = std::find_if(m_pendingNews.begin(), m_pendingNews.end(),
                             [&item](const PendingNews& news) { return news.feedItem == item; });
    if (held == m_pendingNews.end()) {
        m_pendingNews.push_back({item, unread, articles});
    } else {
        // Merging adds the counts: 3 and then 2 unread from one feed make one entry with 5.
        held->unread += unread;
        held->articles.insert(held->articles.end(), articles.begin(), articles.end());
    }
    holdUntilQuiet();
}

void FeedEventNotifier::notifyError(const FeedItemPtr& item) {
    if (!m_defaults.boolForKey(preferencekeys::notifyOnOtherError))
        return;
    // A repeated error for a feed already pending is not added again, but it still pushes the
    // quiet deadline back.
    if (std::find(m_pendingErrors.begin(), m_pendingErrors.end(), item) == m_pendingErrors.end())
        m_pendingErrors.push_back(item);
    holdUntilQuiet();
}

void FeedEventNotifier::tellNews() {
    // The pending list is taken and cleared first, so reports arriving during delivery start a new
    // batch.
    const std::vector<PendingNews> news = std::exchange(m_pendingNews, {});
    if (news.empty())
        return;
    QString title;
    QString text;
    if (news.size() == 1) {
        const PendingNews& only = news.front();
        // One call fills every placeholder, so a name holding "%1" stays as written.
        text = localizedString(QStringLiteral("%1 has %2 new %3."))
                   .arg(only.feedItem->name(), QString::number(only.unread),
                        localizedString(only.unread == 1 ? QStringLiteral("article")
                                                         : QStringLiteral("articles")));
        title = eventTitle(NewArticles{only.feedItem, only.articles});
    } else {
        // For example, feeds with 2 and 5 unread give the text "7 new articles in 2 feeds." before
        // translation.
        qint64 unread = 0;
        for (const PendingNews& one : news)
            unread += one.unread;
        const auto feeds = qint64(news.size());
        title = localizedString(QStringLiteral("%1 have new articles!")).arg(counted(feeds, "feed", "feeds"));
        // Only news from two feeds or more is summed, so both words are plural.
        text = localizedString(QStringLiteral("%1 new %2 in %3."))
                   .arg(QString::number(unread), localizedString(QStringLiteral("articles")),
                        counted(feeds, "feed", "feeds"));
    }
    showUserNotification(title, text);
    speak(text);
}

void FeedEventNotifier::tellErrors() {
    const std::vector<FeedItemPtr> failed = std::exchange(m_pendingErrors, {});
    if (failed.empty())
        return;
    QString title;
    QString text;
    if (failed.size() == 1) {
        text = localizedString(QStringLiteral("An error occurred while accessing %1."))
                   .arg(failed.front()->name());
        title = eventTitle(Error{failed.front()});
    } else {
        const QString feeds = counted(qint64(failed.size()), "feed", "feeds");
        title = localizedString(QStringLiteral("%1 could not be updated because of errors.")).arg(feeds);
        text = localizedString(QStringLiteral("Errors occurred while accessing %1.")).arg(feeds);
    }
    showUserNotification(title, text);
    speak(text);
}

void FeedEventNotifier::showUserNotification(const QString& title, const QString& text) {
    // Each output reads its setting at delivery time, so a setting changed while events were held
    // applies to that batch.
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
    // Allowed time grows with length: a 100-character text gets the base plus 15 s.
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
    // Reached from both the engine's end signal and the watchdog timeout.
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

// The engine is built on first use and its end signal is connected once, so asking for voice names
// also creates it.
SpeechEngine& FeedEventNotifier::speechSynthesizer() {
    if (!m_speechSynthesizer) {
        m_speechSynthesizer = m_makeSpeechEngine();
        connect(m_speechSynthesizer.get(), &SpeechEngine::utteranceEnded, this,
                [this] { utteranceDidFinish(); });
    }
    return *m_speechSynthesizer;
}
