#pragma once

#include <QByteArray>

#include "platform/archive/plisterror.h"
#include "platform/archive/plistlimits.h"
#include "platform/archive/plistvalue.h"

namespace platform {

// Writes `value` as a binary property list ("bplist00") in time linear in its size.
// Every text and key is written as it is, U+0000 included, so no text can stop a
// file from being written or merge two keys. Fails with Unencodable for a null
// value or a date outside readers' 32-bit seconds, and with TooDeep, TooManyNodes or
// TooLarge for what a reader with the same `limits` would refuse. Any thread.
[[nodiscard]] PlistResult<QByteArray> writeBinaryPropertyList(const PlistValue& value,
                                                              const PlistLimits& limits = {});

} // namespace platform
