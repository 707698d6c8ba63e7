#pragma once

#include <QByteArrayView>

#include "platform/archive/plisterror.h"
#include "platform/archive/plistlimits.h"
#include "platform/archive/plistvalue.h"

namespace platform {

// Reads a binary ("bplist00") or XML property list through libplist. Hostile input
// gives an error, never a crash: sizes, nesting depth and value count are capped by
// `limits`. No DTD or external entity is ever loaded. In XML, a dictionary whose only
// key is "CF$UID" reads as a UID, the form XML keyed archives use. Any thread.
[[nodiscard]] PlistResult<PlistValue> readPropertyList(QByteArrayView bytes, const PlistLimits& limits = {});

} // namespace platform
