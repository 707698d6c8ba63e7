#pragma once

#include <QDeadlineTimer>
#include <functional>

class QThread;
class QThreadPool;

namespace testsupport {

// QThread::wait() and QThreadPool::waitForDone() order through Qt's own locks, which
// ThreadSanitizer cannot see; these wrappers tell it, so what a thread wrote is
// read after the join without a report.

// A started QThread that runs `work`; the caller owns it.
[[nodiscard]] QThread* startThread(std::function<void()> work);

// Waits for `thread` to end; false if the deadline came first.
bool joinThread(QThread& thread, QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

// Waits until the tasks started on `pool` have ended.
void waitForPool(QThreadPool& pool);

} // namespace testsupport
