#pragma once

#include <QByteArrayView>

#include "platform/archive/plisterror.h"
#include "platform/archive/plistlimits.h"
#include "platform/archive/plistvalue.h"

namespace platform {

// Reads a binary ("bplist00") property list with our own reader or an XML one through
// libplist. Texts are read exactly (a leading U+FEFF stays). Hostile input gives an
// error, never a crash: sizes, nesting depth and value count are capped by `limits`. No DTD or external
// entity is ever loaded. In XML, a dictionary whose only key is "CF$UID" reads as a UID, the form XML keyed
// archives use. Any thread.
[[nodiscard]] PlistResult<PlistValue> readPropertyList(QByteArrayView bytes, const PlistLimits& limits = {});

} // namespace platform
