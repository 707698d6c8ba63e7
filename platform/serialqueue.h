#pragma once

#include <QString>
#include <functional>
#include <memory>

class QThreadPool;

namespace platform {

// Runs submitted tasks one at a time, in submission order, on a shared thread pool:
// a queue holds no thread of its own, so many queues share the pool's few threads.
// Successive tasks may run on different pool threads.
//
// Destruction drops the tasks that have not started. A task that is running
// finishes first: the destructor waits for it, so a task may use whatever its
// queue's owner outlives. Called from inside one of the queue's own tasks, the
// destructor cannot wait for itself: it drops the pending tasks and returns at
// once, and the calling task runs on to its end. A task must never wait for the
// thread that destroys its queue (e.g. a blocking call onto the main thread while
// the main thread destroys the queue): that is a deadlock.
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
