#pragma once

#include <QByteArray>

#include "platform/plisterror.h"
#include "platform/plistlimits.h"
#include "platform/plistvalue.h"

namespace platform {

// Writes `value` as a binary property list ("bplist00") through libplist.
// Fails with Unencodable for what the format or libplist cannot carry: a null value,
// a string holding U+0000, a date outside libplist's 32-bit seconds; with TooDeep
// beyond `limits.maxDepth`. Any thread.
[[nodiscard]] PlistResult<QByteArray> writeBinaryPropertyList(const PlistValue& value,
                                                              const PlistLimits& limits = {});

} // namespace platform
