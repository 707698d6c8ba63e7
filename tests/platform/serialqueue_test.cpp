/*
 * Tests SerialQueue against a private QThreadPool in each test. The behaviours covered are: one
 * queue runs its tasks one at a time, in submission order, on pool threads; many queues share a
 * small pool; Default priority work starts before Utility work waiting for the same pool;
 * destroying a queue, from outside or from inside its own running task, lets the running task
 * finish while its pending tasks never start. Gate pins a pool thread inside a task so later work
 * lines up behind it in a known state. waitForPool lets the pool drain before results are read.
 */
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/serialqueue.h"
#include "support/threadjoin.h"

using platform::SerialQueue;
using testsupport::joinThread;
using testsupport::startThread;
using testsupport::waitForPool;

namespace {

// Holds a pool thread until released, to line work up behind it.
class Gate {
  public:
    // Sets m_entered and notifies before blocking, so a waitUntilEntered in another thread returns
    // only once this task is actually inside; then blocks until open has been called.
    void wait() {
        std::unique_lock lock(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    // Returns at once if the gated task already entered; the predicate form also covers a notify
    // that came before this wait began.
    void waitUntilEntered() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_entered; });
    }
    // Setting the flag under the mutex means a waiter cannot check m_open, miss the change and
    // then sleep forever.
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

  private:
    // One mutex and one condition variable serve both flags, so notify_all wakes both kinds of
    // waiter and each rechecks its own flag.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_open = false;
};

} // namespace

TEST(SerialQueue, RunsTasksOneAtATimeInSubmissionOrderOffTheMainThread) {
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    SerialQueue queue(QStringLiteral("order"), SerialQueue::Priority::Default, &pool);
    std::vector<int> order; // touched only by the queue's tasks: serial use needs no lock
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> wasCurrent{true};
    constexpr int taskCount = 2000;
    for (int i = 0; i < taskCount; ++i)
        queue.async([&, i] {
            // fetch_add returns the count before this task; anything but zero means another task
            // of the same queue was inside its body at once.
            if (running.fetch_add(1) != 0)
                overlapped = true;
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                ranOnMain = true;
            // Stays true only if isCurrent held in every task.
            wasCurrent = wasCurrent && queue.isCurrent();
            order.push_back(i);
            running.fetch_sub(1);
        });
    // The vector is read without a lock below; that relies on this wait having seen every task
    // end.
    waitForPool(pool);
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(ranOnMain);
    EXPECT_TRUE(wasCurrent);
    // After the pool drains, the main thread must not count as the queue's thread.
    EXPECT_FALSE(queue.isCurrent());
    ASSERT_EQ(order.size(), std::size_t(taskCount));
    for (int i = 0; i < taskCount; ++i)
        ASSERT_EQ(order[i], i);
}

// 50 queues of 20 tasks each, 1000 in all, on two threads.
TEST(SerialQueue, ManyQueuesShareTheFewThreadsOfThePool) {
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    std::mutex mutex;
    std::set<QThread*> threads;
    std::vector<std::vector<int>> orders(50);
    {
        // The queues are destroyed only after waitForPool, so no pending task is dropped and every
        // order vector is complete.
        std::vector<std::unique_ptr<SerialQueue>> queues;
        for (int q = 0; q < 50; ++q)
            queues.push_back(std::make_unique<SerialQueue>(QString(), SerialQueue::Priority::Default, &pool));
        for (int i = 0; i < 20; ++i)
            for (int q = 0; q < 50; ++q)
                queues[q]->async([&, q, i] {
                    {
                        std::lock_guard lock(mutex);
                        threads.insert(QThread::currentThread());
                    }
                    // No lock: each queue writes only its own vector and its tasks never overlap.
                    orders[q].push_back(i);
                });
        waitForPool(pool);
    }
    // However many queues there are, only the pool's two threads may appear.
    EXPECT_LE(threads.size(), 2u);
    for (const auto& order : orders) {
        ASSERT_EQ(order.size(), 20u);
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(order[i], i);
    }
}

// The single pool thread is held by blocker, so utility and normal both wait for it; utility is
// submitted first, yet default priority must run first.
TEST(SerialQueue, DefaultPriorityWorkStartsBeforeUtilityWorkWaitingForTheSamePool) {
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    Gate gate;
    SerialQueue blocker(QString(), SerialQueue::Priority::Default, &pool);
    SerialQueue utility(QString(), SerialQueue::Priority::Utility, &pool);
    SerialQueue normal(QString(), SerialQueue::Priority::Default, &pool);
    std::vector<QString> order;
    blocker.async([&] { gate.wait(); });
    // Without this wait, utility's task could take the thread before the blocker did, and the
    // order would test nothing.
    gate.waitUntilEntered();
    utility.async([&] { order.push_back(QStringLiteral("utility")); });
    normal.async([&] { order.push_back(QStringLiteral("default")); });
    gate.open();
    waitForPool(pool);
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("default"), QStringLiteral("utility")}));
}

TEST(SerialQueue, DestructionLeavesTheRunningTaskToItselfAndDropsThePendingOnes) {
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    Gate gate;
    // Captured by value, so the running task keeps the counter alive on its own.
    auto held = std::make_shared<std::atomic<int>>(0); // what the running task uses
    std::atomic<int> laterTasksRun{0};
    auto queue = std::make_unique<SerialQueue>(QString(), SerialQueue::Priority::Default, &pool);
    queue->async([&gate, held] {
        gate.wait();
        held->store(1);
    });
    for (int i = 0; i < 10; ++i)
        queue->async([&] { ++laterTasksRun; });
    // The first task now holds the gate, so all ten later tasks are still pending when the queue
    // is destroyed.
    gate.waitUntilEntered();

    // The destructor must return while its task is still held at the gate; one that
    // waited would block here, so it runs on a thread of its own and gets a deadline.
    std::unique_ptr<QThread> destroyer(startThread([&] { queue.reset(); }));
    // Returns false if the destroyer thread is still running after 10000 ms, meaning the
    // destructor blocked on the held task.
    const bool returned = joinThread(*destroyer, QDeadlineTimer(10000));
    EXPECT_TRUE(returned) << "the destructor waited for the running task";
    // Still zero proves the destructor returned before the running task finished.
    EXPECT_EQ(held->load(), 0);
    gate.open();
    // No deadline here: after the gate opens, the thread must finish.
    joinThread(*destroyer);
    waitForPool(pool);
    EXPECT_EQ(held->load(), 1) << "the task ran on to its end";
    // None of the ten tasks pending at destruction may have started.
    EXPECT_EQ(laterTasksRun, 0);
}

TEST(SerialQueue, DestroyedFromInsideItsOwnTaskReturnsAndDropsThePendingTasks) {
    QThreadPool pool;
    auto queue = std::make_unique<SerialQueue>(QString(), SerialQueue::Priority::Default, &pool);
    Gate gate;
    std::atomic<bool> selfDestructed{false};
    std::atomic<bool> laterTaskRan{false};
    queue->async([&] {
        gate.wait();
        // queue is the test's unique_ptr, captured by reference, so this destroys the queue from
        // within its own running task.
        queue.reset();
        selfDestructed = true;
    });
    // Submitted behind the gated task, so it is still pending when the reset happens.
    queue->async([&] { laterTaskRan = true; });
    gate.open();
    waitForPool(pool);
    EXPECT_TRUE(selfDestructed);
    EXPECT_FALSE(laterTaskRan);
}

// 40 queues of 200 tasks each, 8000 in all, on three threads, so most queues still hold pending
// work when destroyed.
TEST(SerialQueue, QueuesDestroyedWithPendingWorkUnderLoadNeverStartTasksAfterwards) {
    QThreadPool pool;
    pool.setMaxThreadCount(3);
    constexpr int queueCount = 40;
    // Sized once at construction; atomics cannot be moved, so the vector must never grow.
    std::vector<std::atomic<int>> runs(queueCount);
    std::vector<int> runsAtDestruction(queueCount);
    {
        std::vector<std::unique_ptr<SerialQueue>> queues;
        for (int q = 0; q < queueCount; ++q)
            queues.push_back(std::make_unique<SerialQueue>(QString(), SerialQueue::Priority::Default, &pool));
        for (int i = 0; i < 200; ++i)
            for (int q = 0; q < queueCount; ++q)
                queues[q]->async([&, q] { ++runs[q]; });
        // Destroy half from this thread and half from another while the pool is busy.
        std::unique_ptr<QThread> other(startThread([&] {
            // Odd indices here, even ones on the test thread, so each unique_ptr is reset by
            // exactly one thread.
            for (int q = 1; q < queueCount; q += 2) {
                queues[q].reset();
                // Read after reset returns; at most one more run, from the task already running,
                // may follow.
                runsAtDestruction[q] = runs[q];
            }
        }));
        for (int q = 0; q < queueCount; q += 2) {
            queues[q].reset();
            runsAtDestruction[q] = runs[q];
        }
        joinThread(*other);
    }
    // Waiting lets any straggling task finish before the counts are compared.
    waitForPool(pool);
    // Only the task that was running at the destruction may end after it.
    for (int q = 0; q < queueCount; ++q)
        EXPECT_LE(runs[q], runsAtDestruction[q] + 1) << q;
}
