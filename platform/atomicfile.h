#pragma once

#include <QByteArray>
#include <QString>

#include "platform/status.h"

namespace platform {

// Writes `bytes` to a temporary file next to `path` ("<name>.XXXXXX"), flushes it to
// disk and renames it into place, so the file is either old or new. Every step is
// checked: on any failure the temporary file is removed, the old file stays as it was
// and the system's description of the error comes back ("No space left on device").
// A new file gets 0666 less the umask; an existing one keeps its permissions, and a
// symbolic link keeps pointing to the file, which is the one replaced.
Status writeFileAtomically(const QString& path, QByteArrayView bytes);

// True for a name `writeFileAtomically` gives its temporary files: `base` followed by
// "." and six letters or digits.
[[nodiscard]] bool isAtomicWriteLeftover(const QString& fileName, const QString& base);

} // namespace platform
