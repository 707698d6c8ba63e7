#pragma once

namespace platform {

// Ends the process with `status` without running destructors or exit handlers: what
// the program built over its run (its library in memory, sessions, timers, windows)
// is freed by the system at once instead of object by object. Flushes the standard
// streams first. Call only once everything that must reach the disk is written and
// no other thread is writing; the system still closes files and sockets, so locks and
// bus names are released as in any exit.
[[noreturn]] void exitWithoutTeardown(int status);

} // namespace platform
