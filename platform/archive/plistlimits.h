#pragma once

#include <QtGlobal>

namespace platform {

// Bounds on what a reader accepts, so hostile files cost bounded memory, time and stack.
struct PlistLimits {
    qsizetype maxBytes = qsizetype(64) * 1024 * 1024;
    int maxDepth = 512;
    qsizetype maxNodes = 1'000'000;
    // Objects inside objects in a keyed archive; every level runs a class's decoder.
    int maxObjectDepth = 256;
};

} // namespace platform
