#pragma once

#include <QByteArray>

#include "platform/archive/plisterror.h"
#include "platform/archive/plistlimits.h"
#include "platform/archive/plistvalue.h"

namespace platform {

// Writes `value` as a binary property list ("bplist00") through libplist.
// Fails with Unencodable for what the format or libplist cannot carry: a null value,
// a string holding U+0000, a date outside libplist's 32-bit seconds; with TooDeep
// beyond `limits.maxDepth`. Any thread.
[[nodiscard]] PlistResult<QByteArray> writeBinaryPropertyList(const PlistValue& value,
                                                              const PlistLimits& limits = {});

} // namespace platform
