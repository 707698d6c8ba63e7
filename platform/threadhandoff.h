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

} // namespace platform::handoff
