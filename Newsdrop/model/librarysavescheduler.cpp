#include "model/librarysavescheduler.h"

#include <QPointer>
#include <condition_variable>
#include <mutex>

#include "model/feedsmanager.h"
#include "platform/mainqueue.h"
#include "platform/serialqueue.h"

// One save on its way through the pool: the job, and whether its files are written.
struct LibrarySaveScheduler::Running {
    std::shared_ptr<LibraryStorage::SaveJob> job;
    std::mutex mutex;
    std::condition_variable written;
    bool isWritten = false;
};

LibrarySaveScheduler::LibrarySaveScheduler(FeedsManager& manager, LibraryStorage& storage,
                                           std::chrono::milliseconds delay, qsizetype heldTextBudget)
    : m_manager(manager), m_storage(storage), m_heldTextBudget(heldTextBudget) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(delay);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_running)
            m_isWholeSaveDue = true;
        else
            start(Scope::all);
    });
    m_manager.addObserver(*this);
}

LibrarySaveScheduler::~LibrarySaveScheduler() {
    m_manager.removeObserver(*this);
    finishRunning();
}

void LibrarySaveScheduler::articlesWereReplaced(const std::shared_ptr<FeedItem>& item,
                                                const std::vector<FeedItemArticlePtr>&) {
    m_heldTextBytes += item->storedText().held().size();
    schedule();
}

void LibrarySaveScheduler::schedule() {
    platform::assertMainThread();
    if (m_running) {
        m_changedWhileRunning = true;
        return;
    }
    // A start brings every subscription's text within seconds: each is held until
    // written, so a save at the delay would find them all in memory at once. Those
    // saves leave an unchanged tree out, whose copy and archive cost as much as the
    // library is large; the names learned meanwhile go with the save at the delay.
    if (m_heldTextBytes >= m_heldTextBudget)
        start(m_isTreeChanged ? Scope::all : Scope::itemFiles);
    // The first change starts the clock; later ones ride along.
    if (!m_timer.isActive())
        m_timer.start();
}

void LibrarySaveScheduler::start(Scope scope) {
    m_heldTextBytes = 0;
    if (scope == Scope::all)
        m_isTreeChanged = false;
    auto running = std::make_shared<Running>();
    running->job = scope == Scope::all ? m_storage.prepareSave(m_manager)
                                       : m_storage.prepareItemFilesSave(m_manager.feeds());
    m_running = running;
    m_changedWhileRunning = false;
    QPointer<LibrarySaveScheduler> self(this);
    platform::startOnPool([running, self] {
        running->job->run();
        {
            std::lock_guard lock(running->mutex);
            running->isWritten = true;
        }
        running->written.notify_all();
        platform::dispatchToMain([running, self] {
            if (self)
                self->finish(running);
        });
    });
}

void LibrarySaveScheduler::finish(const std::shared_ptr<Running>& running) {
    // saveNow() may have recorded this save already.
    if (m_running != running)
        return;
    m_running.reset();
    // Failures were printed; what failed stays pending and goes with the next save.
    (void)m_storage.finishSave(*running->job);
    if (std::exchange(m_isWholeSaveDue, false)) {
        m_changedWhileRunning = false;
        start(Scope::all);
    } else if (std::exchange(m_changedWhileRunning, false)) {
        schedule();
    }
}

void LibrarySaveScheduler::finishRunning() {
    if (!m_running)
        return;
    const auto running = std::exchange(m_running, nullptr);
    {
        std::unique_lock lock(running->mutex);
        running->written.wait(lock, [&] { return running->isWritten; });
    }
    (void)m_storage.finishSave(*running->job);
}

platform::Status LibrarySaveScheduler::saveNow() {
    platform::assertMainThread();
    m_timer.stop();
    m_heldTextBytes = 0;
    m_changedWhileRunning = false;
    m_isWholeSaveDue = false;
    m_isTreeChanged = false;
    finishRunning();
    return m_storage.save(m_manager);
}
