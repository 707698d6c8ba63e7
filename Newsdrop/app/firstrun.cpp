/*
 * Runs the first-launch steps, each guarded by a flag in user defaults: the splash, a one-time
 * question about becoming the default feed reader, and adding the default subscription. The first
 * two report back through a completion callback so the start sequence can chain them. The question
 * is asked asynchronously, and its reply handler is guarded by a QPointer.
 */
#include "app/firstrun.h"

#include <QPointer>
#include <QUrl>

#include "app/storyboardregistry.h"
#include "browser/splash/splashviewcontroller.h"
#include "browser/splash/splashwindowcontroller.h"
#include "buildconfig.h"
#include "model/defaultfeedreader.h"
#include "model/feeditem.h"
#include "model/feedsmanager.h"
#include "model/preferencekeys.h"
#include "platform/userdefaults.h"
#include "ui/alertpresenter.h"
#include "ui/localizedstrings.h"

FirstRun::FirstRun(platform::UserDefaults& defaults, QString defaultFeedURL,
                   FeedSessionFactory sessionFactory, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_defaultFeedURL(std::move(defaultFeedURL)),
      m_sessionFactory(std::move(sessionFactory)) {}

void FirstRun::showSplashWithCompletion(std::function<void()> completion) {
    SplashWindowController* splash = storyboard::sharedSplashWindowController();
    SplashViewController* content = splash ? splash->contentViewController() : nullptr;
    // A missing splash controller and a splash without content are treated alike: the completion
    // runs synchronously inside this call.
    if (!content) {
        completion();
        return;
    }
    splash->showWindow();
    content->setOnDismiss(std::move(completion));
}

void FirstRun::askToBecomeDefaultFeedReader(std::function<void()> completion) {
    namespace keys = preferencekeys;
    // Asked on an earlier run: the completion runs synchronously, whatever the answer was then.
    if (m_defaults.boolForKey(keys::askedSetAsDefaultFeedReader)) {
        completion();
        return;
    }
    DefaultFeedReader reader(m_defaults, QString::fromUtf8(buildconfig::appId) + QStringLiteral(".desktop"));
    if (reader.isDefault()) {
        completion();
        return;
    }
    // The flag is set before the alert is shown, so the question is not asked again even if it is
    // never answered.
    m_defaults.setValue(keys::askedSetAsDefaultFeedReader, true);
    const AlertPresenter::Alert alert{
        localizedString(QStringLiteral("askForDefaultFeedReaderTitle")),
        localizedString(QStringLiteral("askForDefaultFeedReaderMessage")),
        {localizedString(QStringLiteral("buttonOK")), localizedString(QStringLiteral("buttonCancel"))}};
    // The start sequence waits for the answer, without a nested event loop.
    AlertPresenter::runSheetOrModal(alert, [self = QPointer<FirstRun>(this), reader,
                                            completion = std::move(completion)](int response) mutable {
        if (!self)
            return;
        // Only the first button makes the program the default; any other response just continues,
        // and the result of becomeDefault is ignored.
        if (response == AlertPresenter::FirstButtonReturn)
            (void)reader.becomeDefault();
        completion();
    });
}

void FirstRun::addDefaultFeedIfNeeded(FeedsManager& manager) {
    if (m_defaults.boolForKey(preferencekeys::addedDefaultFeed))
        return;
    const QUrl url(m_defaultFeedURL, QUrl::StrictMode);
    // A URL without a scheme is rejected too. Like the early return below for an address already
    // subscribed, this leaves the flag clear, so the next start checks again.
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    if (manager.feedItemWithURL(url))
        return;
    FeedItemPtr item = FeedItem::create(QString(), url, 30, QString(), QString(), m_sessionFactory);
    // At the end, with the library's delegate (the sync dispatcher). The start
    // sequence that follows fetches every subscription, this one with them; fetching
    // here too would cancel this fetch at once.
    manager.insertFeed(item, static_cast<qint64>(manager.feeds().size()), nullptr);
    item->startUpdating(false);
    // Set only after insertion, so every early return above leaves it clear.
    m_defaults.setValue(preferencekeys::addedDefaultFeed, true);
}
