#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>

#include "model/feedtreeobserver.h"
#include "model/librarystorage.h"
#include "platform/status.h"

class FeedsManager;

// Saves the library soon after each change it announces (edits of the tree, read
// marks, parses, icons), so a crash or a power cut loses a few seconds at most.
// Changes within `delay` of the first are written together; the files are encoded,
// compared and written on a pool thread, one save at a time, and only what changed
// is written (LibraryStorage). Main thread only.
class LibrarySaveScheduler : public QObject, public FeedTreeObserver {
  public:
    // Parses bring texts held until saved: once those since the last save reach
    // `heldTextBudget` bytes, the subscriptions' files are saved without waiting for
    // `delay`. The tree goes with them when subscriptions were added, removed, moved
    // or edited since it was last saved (no file is written for a subscription the
    // tree on disk lacks); else, names learned from parses among them, it waits.
    static constexpr qsizetype defaultHeldTextBudget = 4 * 1024 * 1024;
    LibrarySaveScheduler(FeedsManager& manager, LibraryStorage& storage,
                         std::chrono::milliseconds delay = std::chrono::seconds(2),
                         qsizetype heldTextBudget = defaultHeldTextBudget);
    // Waits for a save that is running, so no write outlives the scheduler.
    ~LibrarySaveScheduler() override;
    LibrarySaveScheduler(const LibrarySaveScheduler&) = delete;
    LibrarySaveScheduler& operator=(const LibrarySaveScheduler&) = delete;

    // Saves on this thread at once, after the save that may be running: for a quit, a
    // logout, and the callers that save after their own edits. A failure comes back.
    platform::Status saveNow();
    // A save is waiting for its delay or running.
    [[nodiscard]] bool isPending() const { return m_timer.isActive() || m_running != nullptr; }

    void feedsWereInserted(const std::shared_ptr<FeedGroup>&, int, int) override { treeDidChange(); }
    void feedsWereRemoved(const std::shared_ptr<FeedGroup>&, int, int) override { treeDidChange(); }
    void feedDidMove(const std::shared_ptr<FeedGroup>&, int, const std::shared_ptr<FeedGroup>&,
                     int) override {
        treeDidChange();
    }
    void feedsWereReset() override { treeDidChange(); }
    void articleStatesDidChange(const std::vector<std::shared_ptr<FeedItem>>&) override { schedule(); }
    void articlesWereReplaced(const std::shared_ptr<FeedItem>& item,
                              const std::vector<FeedItemArticlePtr>&) override;
    void feedWasEdited(const std::shared_ptr<Feed>&) override { treeDidChange(); }

  private:
    struct Running;

    enum class Scope { all, itemFiles };

    void treeDidChange() {
        m_isTreeChanged = true;
        schedule();
    }
    void schedule();
    void start(Scope scope);
    void finish(const std::shared_ptr<Running>& running);
    // Blocks until the running save has written its files, then records it.
    void finishRunning();

    FeedsManager& m_manager;
    LibraryStorage& m_storage;
    QTimer m_timer;
    std::shared_ptr<Running> m_running;
    // A change arrived while a save was running: another follows it.
    bool m_changedWhileRunning = false;
    // The delay passed while a save ran: the whole save follows it.
    bool m_isWholeSaveDue = false;
    // Subscriptions were added, removed, moved or edited since the tree was last saved.
    bool m_isTreeChanged = false;
    qsizetype m_heldTextBudget;
    // Bytes of the texts parsed since the last save started.
    qsizetype m_heldTextBytes = 0;
};
