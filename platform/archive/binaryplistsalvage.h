#pragma once

#include <QByteArrayView>
#include <optional>

#include "platform/archive/plistlimits.h"
#include "platform/archive/plistvalue.h"

namespace platform {

// Reads what a binary property list cut short still holds. Writers store the objects one
// after another in table order, the top object first, and the offset table and trailer
// last, so a cut loses the table while every object before it is intact: walking their
// markers from the start finds them again. Returns the entries of the top dictionary
// whose key and value were written wholly before the cut and whose value is no
// container. Returns nothing when the trailer is readable (the damage is elsewhere, and a
// walk past it could misplace objects), when the top object is no dictionary, or when
// the reference size cannot be told from what is left. Work and memory grow with the
// input and stop at `limits`. Any thread.
[[nodiscard]] std::optional<PlistDictionary> salvageCutBinaryDictionary(QByteArrayView bytes,
                                                                        const PlistLimits& limits = {});

} // namespace platform
