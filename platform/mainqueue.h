#pragma once

#include <functional>

namespace platform {

// Queues `task` onto the GUI thread's event loop; tasks run in the order queued.
// Safe to call from any thread. Requires a Q(Core)Application.
void dispatchToMain(std::function<void()> task);

// True on the thread that runs the application's event loop.
[[nodiscard]] bool isMainThread();

} // namespace platform
