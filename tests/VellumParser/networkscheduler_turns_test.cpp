#include <gtest/gtest.h>

#include <QStringList>
#include <QThread>
#include <QUrl>
#include <map>
#include <vector>

#include "VellumParser/networkscheduler.h"
#include "support/eventloop.h"

using namespace testsupport;

namespace {

// Turns only: no request leaves the scheduler, so the host needs no server.
class NetworkSchedulerTurns : public ::testing::Test {
  protected:
    void SetUp() override { scheduler.setLimits(1, 1); }
    void TearDown() override {
        for (const NetworkScheduler::Turn turn : turns)
            scheduler.release(turn);
        scheduler.setLimits(NetworkScheduler::defaultMaximumTransfers,
                            NetworkScheduler::defaultMaximumPerHost);
        scheduler.setSpreadLanes(NetworkScheduler::defaultSpreadLanes());
        NetworkScheduler::setTransferTimeoutMs(NetworkScheduler::defaultTransferTimeoutMs);
        NetworkScheduler::setSlowTransferMs(NetworkScheduler::defaultSlowTransferMs);
        drainEvents();
    }

    NetworkScheduler::Turn ask(const QString& name) {
        turns.push_back(scheduler.request(
            QUrl(QStringLiteral("http://turns.invalid/") + name), [this, name] { log << "began " + name; },
            [this, name] { log << "expired " + name; }));
        return turns.back();
    }

    NetworkScheduler& scheduler = NetworkScheduler::forCurrentThread();
    QStringList log;
    std::vector<NetworkScheduler::Turn> turns;
};

// Every waiting turn expires once, in the order asked, including one asked from an
// expiry; a running, withdrawn or later granted turn never does.
TEST_F(NetworkSchedulerTurns, OnlyTurnsStillWaitingExpire) {
    NetworkScheduler::setTransferTimeoutMs(100);
    const NetworkScheduler::Turn held = ask("held");
    ask("first");
    scheduler.release(ask("withdrawn"));
    scheduler.request(
        QUrl(QStringLiteral("http://turns.invalid/asker")), [this] { log << "began asker"; },
        [this] {
            log << "expired asker";
            ask("asked");
        });
    ASSERT_TRUE(waitUntil([&] { return log.contains("expired asked"); }));
    EXPECT_EQ(log, (QStringList{"began held", "expired first", "expired asker", "expired asked"}));

    log.clear();
    NetworkScheduler::setTransferTimeoutMs(200);
    ask("granted");
    scheduler.release(held);
    QThread::msleep(300);
    drainEvents();
    EXPECT_EQ(log, QStringList{"began granted"});
}

// A turn running past the slow time no longer holds its place; slow turns together
// hold at most as many places again.
TEST_F(NetworkSchedulerTurns, SlowTurnsGiveUpTheirPlaceUpToTheLimit) {
    NetworkScheduler::setSlowTransferMs(100);
    const NetworkScheduler::Turn dripping = ask("dripping");
    const NetworkScheduler::Turn quick = ask("quick");
    ASSERT_TRUE(waitUntil([&] { return log.contains("began quick"); }));
    scheduler.release(quick);
    ask("second drip");
    ask("last");
    ASSERT_TRUE(waitUntil([&] { return log.contains("began second drip"); }));
    QThread::msleep(300);
    drainEvents();
    EXPECT_FALSE(log.contains("began last")) << "two slow turns fill a limit of one";
    scheduler.release(dripping);
    EXPECT_TRUE(log.contains("began last"));
    EXPECT_FALSE(log.join(' ').contains("expired"));
}

// Managers that share the transfers take each on the least busy of them, so another
// host's goes beside a running one and a host's running ones are split between them,
// within the host's limit over all of them; a transfer alone goes on the first.
TEST_F(NetworkSchedulerTurns, SharedLanesSplitTheTransfers) {
    for (const int lanes : {1, 2}) {
        SCOPED_TRACE(lanes);
        scheduler.setSpreadLanes(lanes);
        scheduler.setLimits(8, 4);
        const NetworkScheduler::Turn alone = ask("alone");
        EXPECT_EQ(&scheduler.manager(alone), &scheduler.manager(0));
        turns.push_back(scheduler.request(QUrl(QStringLiteral("http://other.invalid/feed")), [] {}));
        EXPECT_EQ(&scheduler.manager(turns.back()) == &scheduler.manager(alone), lanes == 1);
        scheduler.release(alone);
        scheduler.release(turns.back());
        std::vector<NetworkScheduler::Turn> burst;
        for (int i = 0; i < 5; ++i)
            burst.push_back(ask(QStringLiteral("burst %1").arg(i)));
        EXPECT_FALSE(log.contains("began burst 4")) << "the host's limit holds over every lane";
        std::map<const void*, int> perManager;
        for (size_t i = 0; i < 4; ++i)
            ++perManager[&scheduler.manager(burst[i])];
        EXPECT_EQ(perManager.size(), size_t(lanes));
        for (const auto& [manager, count] : perManager)
            EXPECT_EQ(count, 4 / lanes);
        scheduler.release(burst[0]);
        EXPECT_TRUE(log.contains("began burst 4"));
        EXPECT_EQ(&scheduler.manager(burst[4]), &scheduler.manager(0)) << "the first lane had room";
        for (const NetworkScheduler::Turn turn : burst)
            scheduler.release(turn);
        log.clear();
    }
}

} // namespace
