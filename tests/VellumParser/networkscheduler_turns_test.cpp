#include <gtest/gtest.h>

#include <QStringList>
#include <QThread>
#include <QUrl>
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

} // namespace
