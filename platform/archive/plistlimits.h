#pragma once

#include <QtGlobal>

namespace platform {

// Bounds on what a reader accepts, so hostile files cost bounded memory, time and stack.
// The writer refuses what a reader with the same limits would refuse. The defaults hold
// what a library reaches over years: read-state caches never shrink (two values per
// entry, so about two million entries) and saved articles keep whole texts.
struct PlistLimits {
    qsizetype maxBytes = qsizetype(256) * 1024 * 1024;
    int maxDepth = 512;
    qsizetype maxNodes = 4'000'000;
    // Objects inside objects in a keyed archive; every level runs a class's decoder.
    int maxObjectDepth = 256;
};

} // namespace platform
