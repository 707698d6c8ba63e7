#pragma once

#include <functional>
#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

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
#if defined(__cpp_lib_source_location)
using CallSite = std::source_location;
#else
// The fuzz build's clang cannot compile this standard library's source_location.
struct CallSite {
    static constexpr CallSite current(const char* function = __builtin_FUNCTION()) { return {function}; }
    [[nodiscard]] constexpr const char* function_name() const { return function; }
    const char* function;
};
#endif
inline void assertMainThread(CallSite caller = CallSite::current());

[[noreturn]] void failOffMainThread(const char* function);
[[nodiscard]] bool isMainThreadOrNoApplication();

inline void assertMainThread([[maybe_unused]] CallSite caller) {
#ifndef NDEBUG
    if (!isMainThreadOrNoApplication())
        failOffMainThread(caller.function_name());
#endif
}

} // namespace platform
