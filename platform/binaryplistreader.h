#pragma once

#include <QByteArrayView>

#include "platform/plisterror.h"
#include "platform/plistlimits.h"
#include "platform/plistvalue.h"

namespace platform {

// Reads a binary property list whose structure `checkBinaryPlistStructure` accepted.
// Texts come back exactly as stored: a leading U+FEFF and any U+0000 stay. A shared
// object is read once and shared between its places.
[[nodiscard]] PlistResult<PlistValue> readBinaryPropertyList(QByteArrayView bytes, const PlistLimits& limits);

} // namespace platform
