/*
 * Tests how the app delegate's system event handler reacts to sleep, wake and session signals,
 * emitted directly on a FakeSystemEvents. A suspension turns updates off, stops every feed timer,
 * drops pending restarts and, for the first suspension only, writes savedFeedsUpdateState. Each
 * wake or activation queues one restart after the handler's delay. The table test runs each
 * scripted sequence on a fresh fixture with three subscriptions and checks updates, fetches,
 * timers and the saved preference at the end.
 */
#include <gtest/gtest.h>

#include "model/feedsmanager.h"
#include "model/preferencekeys.h"
#include "support/eventloop.h"
#include "systemeventstestsupport.h"

// Signals are acted on only between registerSystemObservers(), which calls start(), and
// unregisterSystemObservers(), which calls stop(). A sleep outside that span leaves updates
// allowed.
TEST(SystemEvents, ObservedOnlyBetweenRegistrationAndUnregistration) {
    SystemEventsFixture f;
    f.app->feedsManager().appendFeeds({makeFeedItem(f.sessions, "A")});
    emit f.events->willSleep();
    EXPECT_TRUE(f.app->feedsManager().allowUpdates());
    f.app->registerSystemObservers();
    EXPECT_TRUE(f.events->isStarted);
    f.app->unregisterSystemObservers();
    EXPECT_FALSE(f.events->isStarted);
    emit f.events->willSleep();
    EXPECT_TRUE(f.app->feedsManager().allowUpdates());
}

TEST(SystemEvents, SuspensionsAndRestarts) {
    struct Row {
        const char* what;
        QStringList steps;
        bool allowUpdatesAfter;
        // Counted from the last registration, pause or resume, since those steps reset
        // fetchesBefore. Two restarts over three subscriptions give 6.
        int fetchesAfter; // by the restarts, over three subscriptions
        // The fixture seeds the preference true, so false here means a suspension wrote the paused
        // state.
        bool savedAfter;
    } rows[] = {
        {"sleep and wake", {"sleep", "wake", "restarts"}, true, 3, true},
        {"paused by the user stays paused", {"pause", "sleep", "wake", "restarts"}, false, 0, false},
        // Only the first suspension saves; each wake or activation restarts once.
        {"resign, sleep, wake, activate", {"resign", "sleep", "wake", "activate", "restarts"}, true, 6, true},
        // A second sleep within the delay cancels the first wake's restart.
        {"sleep again before the restart", {"sleep", "wake", "sleep", "wake", "restarts"}, true, 3, true},
        // A wake that finds updates paused ends the suspension: the next sleep saves again.
        {"resumed after a paused suspension",
         {"pause", "sleep", "wake", "resume", "sleep", "wake", "restarts"},
         true,
         3,
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh fixture for each row, so timers, fetch counts and the preference do not carry
        // over.
        SystemEventsFixture f;
        FeedsManager& manager = f.app->feedsManager();
        for (const char* name : {"A", "B", "C"})
            manager.appendFeeds({makeFeedItem(f.sessions, name)});
        // Updates allowed and every subscription scheduled: three running timers before any event.
        manager.setAllowUpdates(true);
        manager.scheduleUpdates(manager.feeds());
        // A short restart delay so the "restarts" step can wait for it. The last test keeps the
        // default delay.
        f.app->systemEventHandler().setRestartDelay(1);
        f.app->registerSystemObservers();
        int fetchesBefore = f.sessions.fetches();
        for (const QString& step : row.steps) {
            if (step == "sleep" || step == "resign") {
                step == "sleep" ? emit f.events->willSleep() : emit f.events->sessionDidResignActive();
                // Every timer stops; nothing is fetched.
                EXPECT_FALSE(manager.allowUpdates());
                EXPECT_EQ(runningTimers(f.app->feedsManager()), 0);
                // A suspension also drops a restart already queued, which is how the row with two
                // sleeps ends with three fetches rather than six.
                EXPECT_EQ(f.app->systemEventHandler().pendingRestarts(), 0);
            } else if (step == "wake") {
                emit f.events->didWake();
            } else if (step == "activate") {
                emit f.events->sessionDidBecomeActive();
            } else if (step == "pause" || step == "resume") {
                // Pausing or resuming goes straight to the manager, as the user would. The
                // baseline is taken after rescheduling, so any fetch this causes is not counted.
                manager.setAllowUpdates(step == "resume");
                manager.scheduleUpdates(manager.feeds());
                fetchesBefore = f.sessions.fetches();
            } else if (step == "restarts") {
                // Waits until every queued restart has run. In the paused row the wake queues
                // nothing to wait for.
                ASSERT_TRUE(testsupport::waitUntil(
                    [&] { return f.app->systemEventHandler().pendingRestarts() == 0; }));
            }
        }
        EXPECT_EQ(manager.allowUpdates(), row.allowUpdatesAfter);
        EXPECT_EQ(f.sessions.fetches() - fetchesBefore, row.fetchesAfter);
        // Each of the three subscriptions has a running timer exactly when updates end allowed.
        EXPECT_EQ(runningTimers(f.app->feedsManager()), row.allowUpdatesAfter ? 3 : 0);
        EXPECT_EQ(f.defaults->boolForKey(preferencekeys::savedFeedsUpdateState), row.savedAfter);
    }
}

// Keeps the handler's default delay. After sleep and wake one restart is queued, but draining the
// event queue does not run it, so updates stay off and nothing is fetched.
TEST(SystemEvents, TheRestartWaitsForItsDelay) {
    SystemEventsFixture f;
    f.app->feedsManager().appendFeeds({makeFeedItem(f.sessions, "A")});
    f.app->registerSystemObservers();
    // The real delay: nothing restarts while the test drains the queue.
    emit f.events->willSleep();
    emit f.events->didWake();
    testsupport::drainEvents();
    EXPECT_EQ(f.app->systemEventHandler().pendingRestarts(), 1);
    EXPECT_FALSE(f.app->feedsManager().allowUpdates());
    EXPECT_EQ(f.sessions.fetches(), 0);
}
