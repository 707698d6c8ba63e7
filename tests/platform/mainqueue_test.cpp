/*
 * Checks that dispatchToMain runs closures posted from a worker thread on the main thread, in the
 * order they were posted. In debug builds it also checks that assertMainThread aborts the process,
 * naming the calling function, when reached from another thread.
 */
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "platform/mainqueue.h"
#include "support/eventloop.h"
#include "support/threadjoin.h"

TEST(MainQueue, RunsTasksFromAnyThreadOnTheMainThreadInOrder) {
    std::vector<int> order;
    bool allOnMain = true;
    std::unique_ptr<QThread> worker(testsupport::startThread([&] {
        for (int i = 0; i < 100; ++i)
            platform::dispatchToMain([&, i] {
                allOnMain = allOnMain && platform::isMainThread();
                order.push_back(i);
            });
    }));
    // The worker only queues the tasks; they run when the main thread's event loop spins inside
    // waitUntil.
    testsupport::joinThread(*worker);
    ASSERT_TRUE(testsupport::waitUntil([&] { return order.size() == 100; }));
    EXPECT_TRUE(allOnMain);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[i], i);
}

#ifndef NDEBUG
namespace {
// A named entry point: compilers name a lambda differently (gcc after the test's body,
// clang "operator()"), a function alike.
void mainThreadEntryPoint() {
    platform::assertMainThread();
}
} // namespace

TEST(MainQueueDeathTest, AMainThreadEntryPointCalledElsewhereStopsTheProgramWithItsName) {
    // The threadsafe style runs the test binary again for the death check, which suits a process
    // that is already running threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    platform::assertMainThread(); // here: nothing happens
    // The pattern expects the function's name before the message, which is why the entry point is
    // a named function rather than a lambda.
    EXPECT_DEATH(
        {
            auto* other = QThread::create(mainThreadEntryPoint);
            other->start();
            other->wait();
        },
        "mainThreadEntryPoint.* called off the main thread");
}
#endif
