#pragma once

#include <QByteArrayView>
#include <optional>

#include "platform/archive/plisterror.h"
#include "platform/archive/plistlimits.h"

namespace platform {

// Walks the object graph of a binary property list ("bplist00") without building it:
// the trailer, the offset table, every container's references. The reader recurses and
// counts a shared object at each place, so a deep or self-multiplying graph would
// exhaust its stack or memory; this check refuses those before it reads anything.
// Returns nothing when the structure is within `limits`.
[[nodiscard]] std::optional<PlistError> checkBinaryPlistStructure(QByteArrayView bytes,
                                                                  const PlistLimits& limits);

// The trailer's part of that check alone: nothing when the trailer and the offset table
// it points to fit the file.
[[nodiscard]] std::optional<PlistError> checkBinaryPlistTrailer(QByteArrayView bytes,
                                                                const PlistLimits& limits);

} // namespace platform
