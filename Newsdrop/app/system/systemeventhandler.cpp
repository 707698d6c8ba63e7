#include "app/system/systemeventhandler.h"

#include <QDir>
#include <algorithm>
#include <utility>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include "app/actions/actionwindows.h"
#include "app/system/logindsystemevents.h"
#include "app/updatesinturns.h"
#include "model/feedsmanager.h"
#include "model/feedsopmlreader.h"
#include "model/feedurl.h"
#include "model/preferencekeys.h"
#include "platform/notificationcenter.h"
#include "platform/userdefaults.h"
#include "model/notificationnames.h"
#include "ui/alertpresenter.h"
#include "ui/alreadysubscribedalert.h"

namespace {
constexpr qint64 subscribedFeedUpdateRate = 30;
} // namespace

SystemEventHandler::SystemEventHandler(Environment environment, QObject* parent)
    : QObject(parent), m_feedsManager(environment.feedsManager), m_defaults(environment.defaults),
      m_windows(environment.windows), m_sessionFactory(std::move(environment.sessionFactory)),
      m_systemEvents(std::move(environment.systemEvents)),
      m_isTrayEntryVisible(std::move(environment.isTrayEntryVisible)) {}

void SystemEventHandler::registerSystemObservers() {
    if (m_isObservingSystemEvents)
        return;
    if (!m_systemEvents)
        m_systemEvents = std::make_unique<LogindSystemEvents>();
    SystemEvents* events = m_systemEvents.get();
    connect(events, &SystemEvents::willSleep, this, &SystemEventHandler::machineWillSleep);
    connect(events, &SystemEvents::sessionDidResignActive, this, &SystemEventHandler::machineResignedSession);
    connect(events, &SystemEvents::didWake, this, &SystemEventHandler::machineDidWake);
    connect(events, &SystemEvents::sessionDidBecomeActive, this,
            &SystemEventHandler::machineActivatedSession);
    events->start();
    m_isObservingSystemEvents = true;
    m_hasObserved = true;
    // Asked for during the first-run splash or question: shown once the start is done.
    if (std::exchange(m_isFeedsBrowserRequested, false))
        QTimer::singleShot(0, this, [this] { m_windows.showFeedsBrowser(nullptr); });
    if (!m_heldArguments.isEmpty())
        QTimer::singleShot(0, this, [this] { openArguments(std::exchange(m_heldArguments, {})); });
}

void SystemEventHandler::unregisterSystemObservers() {
    if (!m_isObservingSystemEvents)
        return;
    m_isObservingSystemEvents = false;
    m_systemEvents->stop();
    disconnect(m_systemEvents.get(), nullptr, this, nullptr);
}

void SystemEventHandler::machineWillSleep() {
    pauseOrResumeForSleep(false);
}

void SystemEventHandler::machineResignedSession() {
    pauseOrResumeForSleep(false);
}

void SystemEventHandler::machineDidWake() {
    pauseOrResumeForSleep(true);
}

void SystemEventHandler::machineActivatedSession() {
    pauseOrResumeForSleep(true);
}

void SystemEventHandler::pauseOrResumeForSleep(bool wake) {
    FeedsManager& manager = m_feedsManager;
    if (!wake) {
        // Only the first of overlapping suspensions (a lock, then sleep) saves the
        // state: the later ones would save the false the first one left behind.
        if (!m_isSuspended) {
            m_defaults.setValue(preferencekeys::savedFeedsUpdateState, manager.allowUpdates());
            m_isSuspended = true;
        }
        // A restart still waiting from an earlier wake must not end this suspension.
        m_restartTimers.clear();
        manager.setAllowUpdates(false);
        manager.scheduleUpdates(manager.feeds());
        return;
    }
    if (!m_defaults.boolForKey(preferencekeys::savedFeedsUpdateState)) {
        m_isSuspended = false;
        return;
    }
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    QTimer* started = timer.get();
    connect(started, &QTimer::timeout, this, [this, started] {
        // Each wake has its own restart; this one is done once it runs (the timer
        // goes after its own signal).
        const auto found = std::find_if(m_restartTimers.begin(), m_restartTimers.end(),
                                        [started](const auto& pending) { return pending.get() == started; });
        if (found != m_restartTimers.end()) {
            found->release()->deleteLater();
            m_restartTimers.erase(found);
        }
        delayedStartFeedUpdates();
    });
    started->start(m_restartDelayMs);
    m_restartTimers.push_back(std::move(timer));
}

void SystemEventHandler::delayedStartFeedUpdates() {
    m_isSuspended = false;
    FeedsManager& manager = m_feedsManager;
    manager.setAllowUpdates(m_defaults.boolForKey(preferencekeys::savedFeedsUpdateState));
    manager.scheduleUpdates(manager.feeds());
}

void SystemEventHandler::subscribeToURL(const QString& text) {
    // Only http and https addresses with a host subscribe; "feed" ones are unwrapped.
    const std::optional<QUrl> url = model::normalizedFeedURL(text);
    if (!url)
        return;
    // A feed link clicked again shows the subscription there is instead of a copy.
    if (const FeedItemPtr existing = m_feedsManager.feedItemWithURL(*url)) {
        m_windows.showFeedsBrowser(existing);
        AlertPresenter::runSheetOrModal(alreadySubscribedAlert({existing}));
        return;
    }
    FeedItemPtr item =
        FeedItem::create(QString(), *url, subscribedFeedUpdateRate, QString(), QString(), m_sessionFactory);
    item->startUpdating(true);
    // Added like every entry of the library: the screen follows the announcement.
    FeedsManager& manager = m_feedsManager;
    manager.assignDelegates({item});
    manager.appendFeeds({item});
    platform::NotificationCenter::defaultCenter().post(notificationnames::newFeedDidAddFeed, item.get(), {});
}

void SystemEventHandler::openURLs(const QList<QUrl>& urls) {
    QList<QUrl> opml;
    for (const QUrl& url : urls) {
        if (QFileInfo(url.path()).suffix().toLower() == QLatin1String("opml"))
            opml << url;
    }
    if (opml.isEmpty())
        return;
    QPointer<SystemEventHandler> self(this);
    // A file that failed has printed why, and the import then holds nothing.
    FeedsOPMLReader::create(m_sessionFactory)
        ->read(opml, [self](const std::vector<FeedPtr>& feeds, const QStringList&) {
            if (self)
                self->appendImportedFeeds(feeds);
        });
}

void SystemEventHandler::appendImportedFeeds(const std::vector<FeedPtr>& feeds) {
    // Subscriptions inside imported groups report too, not only those at the top.
    m_feedsManager.importFeeds(feeds, false);
    startUpdatesInTurns(m_feedsManager, feeds, this);
}

void SystemEventHandler::openArguments(const QStringList& arguments) {
    // Between start and termination only: before the library is loaded, or after
    // it was saved, a new subscription would be lost. What comes before the start is
    // done waits for it.
    if (!m_isObservingSystemEvents) {
        if (!m_hasObserved)
            m_heldArguments << arguments;
        return;
    }
    QList<QUrl> files;
    for (const QString& argument : arguments) {
        const QUrl url(argument);
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("feed") || scheme == QLatin1String("http") ||
            scheme == QLatin1String("https"))
            subscribeToURL(argument);
        else if (scheme == QLatin1String("file"))
            files << url;
        else if (scheme.isEmpty() && QDir::isAbsolutePath(argument))
            files << QUrl::fromLocalFile(argument);
    }
    openURLs(files);
}

void SystemEventHandler::activateAction(const QString& name) {
    if (name == QLatin1String("show-feeds-browser"))
        showFeedsBrowserWhenStarted();
}

void SystemEventHandler::activate() {
    // With the tray entry on screen the program is reached there; without one this
    // is the only way back to it.
    if (m_isTrayEntryVisible && m_isTrayEntryVisible())
        return;
    showFeedsBrowserWhenStarted();
}

void SystemEventHandler::showFeedsBrowserWhenStarted() {
    // Before the library is loaded the browser would show, and its Add menu save, an
    // empty library.
    if (m_isObservingSystemEvents)
        m_windows.showFeedsBrowser(nullptr);
    else
        m_isFeedsBrowserRequested = true;
}
