/*
 * Ties a thread's end, or a pool's end, to a ThreadSanitizer-visible release and acquire through
 * platform::handoff, so that writes made by the thread are ordered before reads made after the
 * join.
 */
#include "support/threadjoin.h"

#include <QThread>
#include <QThreadPool>

#include "platform/threadhandoff.h"

namespace testsupport {

namespace {
// Only the address of this token matters, and every thread started here shares it.
const char threadEndToken = 0;
}

QThread* startThread(std::function<void()> work) {
    QThread* thread = QThread::create([work = std::move(work)] {
        work();
        // The release comes after work, so everything work wrote is covered by the matching
        // acquire.
        platform::handoff::release(&threadEndToken);
    });
    thread->start();
    return thread;
}

bool joinThread(QThread& thread, QDeadlineTimer deadline) {
    if (!thread.wait(deadline))
        return false;
    // The acquire runs only after a successful wait; on timeout, no ordering is claimed.
    platform::handoff::acquire(&threadEndToken);
    return true;
}

void waitForPool(QThreadPool& pool) {
    pool.waitForDone();
    platform::handoff::acquire(&platform::handoff::poolTaskToken);
}

} // namespace testsupport
