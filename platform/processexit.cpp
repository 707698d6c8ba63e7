/*
 * Flushes stdio buffers, then exits, skipping atexit handlers and static destructors.
 */
#include "platform/processexit.h"

#include <cstdio>
#include <unistd.h>

namespace platform {

void exitWithoutTeardown(int status) {
    std::fflush(nullptr);
    ::_exit(status);
}

} // namespace platform
