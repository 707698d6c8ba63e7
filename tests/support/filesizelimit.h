#pragma once

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// Runs `body` in a child process that may not make any file larger than `bytes`
// (writes beyond fail with EFBIG, as on a full disk), and gives its result, or -1
// when the child did not end normally. The child shares the parent's descriptors,
// so a StdoutCapture made before the call sees what it prints. Only the soft limit is
// set: `body` may lift it again (`liftFileSizeLimit`) to see what a freed disk does.
inline int runWithFileSizeLimit(rlim_t bytes, const std::function<int()>& body) {
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(125);
        const int result = body();
        std::fflush(stdout);
        ::_exit(result);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Inside `runWithFileSizeLimit`'s body: files may grow again as far as before.
inline bool liftFileSizeLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = limit.rlim_max;
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

} // namespace testsupport
