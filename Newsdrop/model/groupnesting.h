#pragma once

#include <vector>

#include "model/feed.h"
#include "platform/archive/plistlimits.h"

namespace model {

// Levels of groups inside groups (a top-level group is level 1) that the library file
// can hold: in the keyed archive the root group and its list take two levels of
// objects, every group level two more (the group and its list), a subscription one,
// all within the object depth cap. The writer refuses a deeper tree, so one entering
// the library deeper than this would block every later save.
inline constexpr int maximumGroupNesting = (platform::PlistLimits{}.maxObjectDepth - 3) / 2;

// Lifts the entries of every group nested deeper than `levels` into its ancestor at
// level `levels`, in their order, and drops those deeper groups. For a tree that is
// not in the library yet. Returns how many groups were dropped.
int flattenGroupsNestedDeeperThan(const std::vector<FeedPtr>& feeds, int levels);

} // namespace model
