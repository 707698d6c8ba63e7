#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

#include "app/system/systemevents.h"
#include "model/feed.h"
#include "model/feedsession.h"

class ActionWindows;
class FeedsManager;

namespace platform {
class UserDefaults;
} // namespace platform

// What the desktop tells the running program and hands over to it: sleep and wake,
// session changes, "feed" addresses, opened files and the launcher's actions. Hand-overs
// count only while the system observers are registered, between the start and the
// termination.
class SystemEventHandler : public QObject {
    Q_OBJECT
  public:
    struct Environment {
        FeedsManager& feedsManager;
        platform::UserDefaults& defaults;
        ActionWindows& windows;
        FeedSessionFactory sessionFactory;
        std::unique_ptr<SystemEvents> systemEvents; // null: logind on the system bus
        // Whether the tray entry is on screen to reach the program by.
        std::function<bool()> isTrayEntryVisible;
    };

    explicit SystemEventHandler(Environment environment, QObject* parent = nullptr);

    void registerSystemObservers();
    void unregisterSystemObservers();
    [[nodiscard]] bool isObservingSystemEvents() const { return m_isObservingSystemEvents; }

    void pauseOrResumeForSleep(bool wake);
    void machineWillSleep();
    void machineResignedSession();
    void machineDidWake();
    void machineActivatedSession();
    void delayedStartFeedUpdates();
    // The delay between a wake and the restart of updates (five seconds).
    void setRestartDelay(int milliseconds) { m_restartDelayMs = milliseconds; }
    [[nodiscard]] int pendingRestarts() const { return static_cast<int>(m_restartTimers.size()); }

    // Subscribes to a "feed", http or https address; anything else adds nothing, and
    // an address the library holds already is shown selected, with a word why.
    void subscribeToURL(const QString& text);
    // Files opened with the program: the OPML ones are imported, appended and started.
    void openURLs(const QList<QUrl>& urls);
    void appendImportedFeeds(const std::vector<FeedPtr>& feeds);
    // Addresses and files handed over by the desktop or a second start; ignored
    // outside the time the system observers are registered.
    void openArguments(const QStringList& arguments);
    // A desktop action of the program (its launcher's menu). Before the start
    // sequence has run it waits for it.
    void activateAction(const QString& name);
    // The launcher or a second start without arguments: shows the feeds browser when
    // no tray entry is on screen to reach the program by.
    void activate();

  private:
    void showFeedsBrowserWhenStarted();

    FeedsManager& m_feedsManager;
    platform::UserDefaults& m_defaults;
    ActionWindows& m_windows;
    FeedSessionFactory m_sessionFactory;
    std::unique_ptr<SystemEvents> m_systemEvents;
    std::function<bool()> m_isTrayEntryVisible;
    bool m_isObservingSystemEvents = false;
    bool m_isFeedsBrowserRequested = false;
    // Addresses and files handed over before the start was done (the program's own
    // arguments during a first run's splash), opened once it is.
    QStringList m_heldArguments;
    bool m_hasObserved = false;
    bool m_isSuspended = false;
    int m_restartDelayMs = 5000;
    std::vector<std::unique_ptr<QTimer>> m_restartTimers;
};
