#include "platform/serialqueue.h"

#include <QThreadPool>
#include <deque>
#include <mutex>

#include "platform/threadhandoff.h"

namespace platform {

struct SerialQueue::State {
    QString label;
    int poolPriority = 0;
    QThreadPool* pool = nullptr;
    std::mutex mutex;
    std::deque<std::function<void()>> pending;
    bool isScheduled = false; // a runner is waiting in the pool or running
    bool isClosed = false;
};

namespace {
thread_local const void* currentQueueState = nullptr;

int poolPriorityOf(SerialQueue::Priority priority) {
    return priority == SerialQueue::Priority::Utility ? -1 : 0;
}
} // namespace

SerialQueue::SerialQueue(QString label, Priority priority, QThreadPool* pool)
    : m_state(std::make_shared<State>()) {
    m_state->label = std::move(label);
    m_state->poolPriority = poolPriorityOf(priority);
    m_state->pool = pool ? pool : QThreadPool::globalInstance();
}

SerialQueue::~SerialQueue() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->isClosed = true;
        dropped.swap(m_state->pending);
    }
    // `dropped` dies here, outside the lock: a task's captures may do anything when released.
}

void SerialQueue::async(std::function<void()> task) {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->pending.push_back(std::move(task));
        if (m_state->isScheduled)
            return;
        m_state->isScheduled = true;
    }
    schedule(m_state);
}

void startOnPool(std::function<void()> task, QThreadPool* pool, int priority) {
    std::function<void()> runner = [task = std::move(task)] {
        handoff::acquire(&handoff::poolTaskToken); // before the capture is read
        task();
        handoff::release(&handoff::poolTaskToken);
    };
    // Only now: the runner's captures are in place, and Qt moves no more than its handle.
    handoff::release(&handoff::poolTaskToken);
    (pool ? pool : QThreadPool::globalInstance())->start(std::move(runner), priority);
}

bool SerialQueue::isCurrent() const {
    return currentQueueState == m_state.get();
}

QString SerialQueue::label() const {
    return m_state->label;
}

void SerialQueue::schedule(const std::shared_ptr<State>& state) {
    // The runner holds the state, not the queue, so a queue destroyed while its
    // runner waits in the pool leaves nothing dangling.
    startOnPool([state] { runNext(state); }, state->pool, state->poolPriority);
}

// Runs one task, then goes back to the pool for the next one, so a busy queue
// cannot starve the others that share the threads.
void SerialQueue::runNext(const std::shared_ptr<State>& state) {
    std::function<void()> task;
    {
        std::lock_guard lock(state->mutex);
        if (state->isClosed || state->pending.empty()) {
            state->isScheduled = false;
            return;
        }
        task = std::move(state->pending.front());
        state->pending.pop_front();
    }

    const void* outerState = currentQueueState;
    currentQueueState = state.get();
    task();
    task = nullptr; // the captures die before the next task is taken
    currentQueueState = outerState;

    bool hasMore = false;
    {
        std::lock_guard lock(state->mutex);
        hasMore = !state->isClosed && !state->pending.empty();
        state->isScheduled = hasMore;
    }
    if (hasMore)
        schedule(state);
}

} // namespace platform
