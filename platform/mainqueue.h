#pragma once

#include <functional>
#include <source_location>

namespace platform {

// Queues `task` onto the GUI thread's event loop; tasks run in the order queued.
// Safe to call from any thread. Requires a Q(Core)Application.
void dispatchToMain(std::function<void()> task);

// True on the thread that runs the application's event loop.
[[nodiscard]] bool isMainThread();

// For the entry points of main-thread-only classes: a Debug build (CI's builds
// included) stops with the caller's name when called on another thread. Before an
// application object exists there is no such thread and nothing is checked; a
// release build checks nothing.
inline void assertMainThread(std::source_location caller = std::source_location::current());

[[noreturn]] void failOffMainThread(const char* function);
[[nodiscard]] bool isMainThreadOrNoApplication();

inline void assertMainThread([[maybe_unused]] std::source_location caller) {
#ifndef NDEBUG
    if (!isMainThreadOrNoApplication())
        failOffMainThread(caller.function_name());
#endif
}

} // namespace platform
