#pragma once

#include <QString>
#include <functional>
#include <memory>

class QThreadPool;

namespace platform {

// Starts `task` on `pool` (null: QThreadPool::globalInstance()); a higher priority
// starts sooner. Tasks handed to a pool go through here, so the thread sanitizer
// sees the order the pool's lock gives.
void startOnPool(std::function<void()> task, QThreadPool* pool = nullptr, int priority = 0);

// Runs submitted tasks one at a time, in submission order, on a shared thread pool:
// a queue holds no thread of its own, so many queues share the pool's few threads.
// Successive tasks may run on different pool threads.
//
// Destruction drops the tasks that have not started and returns at once: a task
// that is running goes on to its end on its own, so a task holds (captures a strong
// reference to) everything it uses, never a plain pointer to the queue's owner.
// The owner's thread never waits for a long task, e.g. a large parse.
//
// async() and isCurrent() are safe from any thread; the pool must outlive the queue.
class SerialQueue {
  public:
    // Orders this queue's work against other work waiting for the pool; it does
    // not change the threads' scheduling priority.
    enum class Priority { Utility, Default };

    explicit SerialQueue(QString label = {}, Priority priority = Priority::Default,
                         QThreadPool* pool = nullptr); // null: QThreadPool::globalInstance()
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(std::function<void()> task);

    // True while the calling thread runs one of this queue's tasks.
    [[nodiscard]] bool isCurrent() const;
    [[nodiscard]] QString label() const;

  private:
    struct State;
    static void runNext(const std::shared_ptr<State>& state);
    static void schedule(const std::shared_ptr<State>& state);
    std::shared_ptr<State> m_state;
};

} // namespace platform
