// The AppDelegate's share of system events and of what the desktop hands over:
// sleep and wake, session changes, "feed" addresses and opened files.
#include <QDir>
#include <algorithm>
#include <utility>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include "app/appdelegate.h"
#include "app/statusmenu/menuextramanager.h"
#include "app/statusmenu/statusitem.h"
#include "app/storyboardregistry.h"
#include "browser/feeds/feedsbrowserwindowcontroller.h"
#include "app/system/logindsystemevents.h"
#include "model/feedsmanager.h"
#include "model/feedsopmlreader.h"
#include "model/feedurl.h"
#include "model/preferencekeys.h"
#include "platform/notificationcenter.h"
#include "platform/userdefaults.h"
#include "model/notificationnames.h"
#include "ui/uisyncdispatcher.h"

namespace {
constexpr qint64 subscribedFeedUpdateRate = 30;
} // namespace

void AppDelegate::registerSystemObservers() {
    if (m_isObservingSystemEvents)
        return;
    if (!m_systemEvents)
        m_systemEvents = std::make_unique<LogindSystemEvents>();
    SystemEvents* events = m_systemEvents.get();
    connect(events, &SystemEvents::willSleep, this, &AppDelegate::machineWillSleep);
    connect(events, &SystemEvents::sessionDidResignActive, this, &AppDelegate::machineResignedSession);
    connect(events, &SystemEvents::didWake, this, &AppDelegate::machineDidWake);
    connect(events, &SystemEvents::sessionDidBecomeActive, this, &AppDelegate::machineActivatedSession);
    events->start();
    m_isObservingSystemEvents = true;
    // Asked for during the first-run splash or question: shown once the start is done.
    if (std::exchange(m_isFeedsBrowserRequested, false))
        QTimer::singleShot(0, this, [this] { showFeedsBrowser(); });
}

void AppDelegate::unregisterSystemObservers() {
    if (!m_isObservingSystemEvents)
        return;
    m_isObservingSystemEvents = false;
    m_systemEvents->stop();
    disconnect(m_systemEvents.get(), nullptr, this, nullptr);
}

void AppDelegate::machineWillSleep() {
    pauseOrResumeForSleep(false);
}

void AppDelegate::machineResignedSession() {
    pauseOrResumeForSleep(false);
}

void AppDelegate::machineDidWake() {
    pauseOrResumeForSleep(true);
}

void AppDelegate::machineActivatedSession() {
    pauseOrResumeForSleep(true);
}

void AppDelegate::pauseOrResumeForSleep(bool wake) {
    FeedsManager& manager = feedsManager();
    if (!wake) {
        // Only the first of overlapping suspensions (a lock, then sleep) saves the
        // state: the later ones would save the false the first one left behind.
        if (!m_isSuspended) {
            m_defaults->setValue(preferencekeys::savedFeedsUpdateState, manager.allowUpdates());
            m_isSuspended = true;
        }
        // A restart still waiting from an earlier wake must not end this suspension.
        m_restartTimers.clear();
        manager.setAllowUpdates(false);
        manager.scheduleUpdates(manager.feeds());
        return;
    }
    if (!m_defaults->boolForKey(preferencekeys::savedFeedsUpdateState)) {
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

void AppDelegate::delayedStartFeedUpdates() {
    m_isSuspended = false;
    FeedsManager& manager = feedsManager();
    manager.setAllowUpdates(m_defaults->boolForKey(preferencekeys::savedFeedsUpdateState));
    manager.scheduleUpdates(manager.feeds());
}

void AppDelegate::subscribeToURL(const QString& text) {
    // Only http and https addresses with a host subscribe; "feed" ones are unwrapped.
    const std::optional<QUrl> url = model::normalizedFeedURL(text);
    if (!url)
        return;
    FeedItemPtr item =
        FeedItem::create(QString(), *url, subscribedFeedUpdateRate, QString(), QString(), m_sessionFactory);
    item->startUpdating(true);
    // Added like every entry of the library: the screen follows the announcement.
    FeedsManager& manager = feedsManager();
    manager.assignDelegates({item});
    manager.appendFeeds({item});
    platform::NotificationCenter::defaultCenter().post(notificationnames::newFeedDidAddFeed, item.get(), {});
}

void AppDelegate::openURLs(const QList<QUrl>& urls) {
    QList<QUrl> opml;
    for (const QUrl& url : urls) {
        if (QFileInfo(url.path()).suffix().toLower() == QLatin1String("opml"))
            opml << url;
    }
    if (opml.isEmpty())
        return;
    QPointer<AppDelegate> self(this);
    FeedsOPMLReader::create(m_sessionFactory)->read(opml, [self](const std::vector<FeedPtr>& feeds) {
        if (self)
            self->appendImportedFeeds(feeds);
    });
}

void AppDelegate::appendImportedFeeds(const std::vector<FeedPtr>& feeds) {
    // Subscriptions inside imported groups report too, not only those at the top.
    feedsManager().importFeeds(feeds, false);
}

void AppDelegate::openArguments(const QStringList& arguments) {
    // Between start and termination only: before the library is loaded, or after
    // it was saved, a new subscription would be lost.
    if (!m_isObservingSystemEvents)
        return;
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

void AppDelegate::activateAction(const QString& name) {
    if (name == QLatin1String("show-feeds-browser"))
        showFeedsBrowserWhenStarted();
}

void AppDelegate::activate() {
    // With the tray entry on screen the program is reached there; without one this
    // is the only way back to it.
    if (m_menuExtraManager && m_menuExtraManager->statusItem().isVisibleInTray())
        return;
    showFeedsBrowserWhenStarted();
}

void AppDelegate::showFeedsBrowserWhenStarted() {
    // Before the library is loaded the browser would show, and its Add menu save, an
    // empty library.
    if (m_isObservingSystemEvents)
        showFeedsBrowser();
    else
        m_isFeedsBrowserRequested = true;
}

void AppDelegate::showFeedsBrowser() {
    FeedsBrowserWindowController* browser = storyboard::sharedFeedsBrowserWindowController();
    if (!browser)
        return;
    browser->setSelectedFeed(nullptr);
    browser->showWindow();
}
