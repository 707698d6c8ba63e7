#pragma once

#include <memory>
#include <plist/plist.h>

namespace platform {

// Frees a libplist tree without recursion. libplist's own plist_free recurses once per
// nesting level, which a deep hostile tree turns into a stack overflow; use this for a
// tree deeper than the depth cap.
void freePlistTree(plist_t root);

struct PlistNodeDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};

using PlistNodePtr = std::unique_ptr<void, PlistNodeDeleter>;

} // namespace platform
