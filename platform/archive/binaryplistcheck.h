#pragma once

#include <QByteArrayView>
#include <optional>

#include "platform/archive/plisterror.h"
#include "platform/archive/plistlimits.h"

namespace platform {

// Walks the object graph of a binary property list ("bplist00") without building it:
// the trailer, the offset table, every container's references. libplist parses binary
// lists recursively and expands shared objects, so a deep or self-multiplying graph
// would exhaust its stack or memory; this check refuses those before libplist sees them.
// Returns nothing when the structure is within `limits`.
[[nodiscard]] std::optional<PlistError> checkBinaryPlistStructure(QByteArrayView bytes,
                                                                  const PlistLimits& limits);

} // namespace platform
