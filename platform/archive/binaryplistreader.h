#pragma once

#include <QByteArrayView>

#include "platform/archive/plisterror.h"
#include "platform/archive/plistlimits.h"
#include "platform/archive/plistvalue.h"

namespace platform {

// Reads a binary property list whose structure `checkBinaryPlistStructure` accepted.
// Texts come back exactly as stored: a leading U+FEFF and any U+0000 stay. A shared
// object is read once and shared between its places.
[[nodiscard]] PlistResult<PlistValue> readBinaryPropertyList(QByteArrayView bytes, const PlistLimits& limits);

} // namespace platform
