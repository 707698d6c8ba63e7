#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "app/notifier/speechengine.h"
#include "app/notifier/usernotificationsender.h"
#include "model/feeditem.h"

namespace platform {
class UserDefaults;
}

// Tells the user about new articles and failed refreshes: a desktop notification
// and a spoken message, each switched on in the preferences. Spoken messages wait
// in a first-in, first-out queue so that none cuts another off. Events that arrive
// together (a start, Update All) are held for a moment and told as one summary;
// one subscription alone keeps its own texts. Main thread only.
class FeedEventNotifier : public QObject {
    Q_OBJECT
  public:
    using SpeechEngineFactory = std::function<std::unique_ptr<SpeechEngine>()>;

    struct NewArticles {
        FeedItemPtr feedItem;
        std::vector<FeedItemArticlePtr> articles;
    };
    struct Error {
        FeedItemPtr feedItem;
    };
    struct AuthenticationRequest {
        FeedItemPtr feedItem;
    };
    struct Attention {
        QString title;
        QString message;
    };
    struct Custom {
        QString title;
        QString message;
    };
    using EventKind = std::variant<NewArticles, Error, AuthenticationRequest, Attention, Custom>;

    // Empty arguments: the desktop's notification server and QTextToSpeech.
    explicit FeedEventNotifier(platform::UserDefaults& defaults,
                               std::unique_ptr<UserNotificationSender> notifications = {},
                               SpeechEngineFactory makeSpeechEngine = {}, QObject* parent = nullptr);
    ~FeedEventNotifier() override;

    // The title of the notification for an event.
    [[nodiscard]] static QString eventTitle(const EventKind& kind);

    virtual void showUserNotification(const QString& title, const QString& text);
    virtual void speak(const QString& text);
    virtual void speakNow(const QString& text);
    virtual void notifyNewArticles(const FeedItemPtr& item, const std::vector<FeedItemArticlePtr>& articles);
    virtual void notifyError(const FeedItemPtr& item);

    // The voices "speechVoiceIndex" counts in, in the engine's order.
    [[nodiscard]] QStringList availableVoiceNames();

    [[nodiscard]] const std::deque<QString>& speechQueue() const { return m_speechQueue; }
    [[nodiscard]] bool isSpeaking() const { return m_isSpeaking; }

    // An engine that never reports the end of an utterance would hold the queue
    // for good; after this long per utterance (plus a little per character) the
    // next text is spoken anyway.
    void setSpeechWatchdogBase(std::chrono::milliseconds base) { m_watchdogBase = base; }

    // Events are told once none has arrived for `quiet`, and at the latest `longest`
    // after the first of them, so a steady stream still reports.
    void setCoalescingWindow(std::chrono::milliseconds quiet, std::chrono::milliseconds longest);
    // Tells what is held now (also what the window's end does).
    void deliverPendingEvents();
    [[nodiscard]] bool hasPendingEvents() const { return !m_pendingNews.empty() || !m_pendingErrors.empty(); }

  private:
    struct PendingNews {
        FeedItemPtr feedItem;
        qint64 unread = 0;
        std::vector<FeedItemArticlePtr> articles;
    };

    SpeechEngine& speechSynthesizer();
    void holdUntilQuiet();
    void quietTimerDidFire();
    void tellNews();
    void tellErrors();
    void utteranceDidFinish();

    platform::UserDefaults& m_defaults;
    std::unique_ptr<UserNotificationSender> m_notifications;
    SpeechEngineFactory m_makeSpeechEngine;
    std::unique_ptr<SpeechEngine> m_speechSynthesizer;
    std::deque<QString> m_speechQueue;
    bool m_isSpeaking = false;
    QTimer m_watchdog;
    std::chrono::milliseconds m_watchdogBase{15000};
    // Held events in arrival order, one entry per subscription.
    std::vector<PendingNews> m_pendingNews;
    std::vector<FeedItemPtr> m_pendingErrors;
    QTimer m_quietTimer;
    // Since the last event held: the quiet timer runs out once and waits for the rest.
    QElapsedTimer m_sinceLastEvent;
    QTimer m_longestTimer;
    std::chrono::milliseconds m_quiet{1500};
    std::chrono::milliseconds m_longest{10000};
};
