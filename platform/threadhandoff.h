#pragma once

// Qt's own locks are not built with ThreadSanitizer, so it cannot see the order that
// a hand-off through a Qt queue (the thread pool, posted events) gives, and takes the
// captures of every such task for a race. The sending side calls release() before the
// hand-off, the receiving side acquire() on arrival, with the same token. Without
// ThreadSanitizer both are nothing.

#if defined(__SANITIZE_THREAD__)
#define NEWSDROP_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define NEWSDROP_THREAD_SANITIZER 1
#endif
#endif

#include <optional>
#include <utility>

#ifdef NEWSDROP_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace platform::handoff {

inline void release([[maybe_unused]] const void* token) {
#ifdef NEWSDROP_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(token));
#endif
}

inline void acquire([[maybe_unused]] const void* token) {
#ifdef NEWSDROP_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(token));
#endif
}

// The token of tasks on a thread pool (platform::startOnPool): the pool's lock orders
// every start against every pick-up, and every task's end against waitForDone().
inline const char poolTaskToken = 0;

// The token of calls posted to another thread's event loop: each thread's queue of
// posted events is one lock, taken by the poster and by the receiver.
inline const char postedCallToken = 0;

// A callable posted to another thread's event loop. Qt moves it into its own storage
// before posting, so the token is released on every move, after the captures were
// written; calling or dropping it acquires the token before they are read. Both also
// release again at their end: the poster may hold the last reference to the call and
// drop it after the receiver ran it.
template <typename Function> class PostedCall {
  public:
    explicit PostedCall(Function function) : m_function(std::move(function)) { release(&postedCallToken); }
    PostedCall(PostedCall&& other) noexcept : m_function(std::move(other.m_function)) {
        release(&postedCallToken);
    }
    PostedCall(const PostedCall&) = delete;
    PostedCall& operator=(const PostedCall&) = delete;
    PostedCall& operator=(PostedCall&&) = delete;
    ~PostedCall() {
        acquire(&postedCallToken);
        m_function.reset();
        release(&postedCallToken);
    }

    void operator()() {
        acquire(&postedCallToken);
        (*m_function)();
        release(&postedCallToken);
    }

  private:
    std::optional<Function> m_function;
};

} // namespace platform::handoff
