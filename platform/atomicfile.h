#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "platform/status.h"

namespace platform {

// Writes `bytes` to a temporary file next to `path` ("<name>.XXXXXX"), flushes it to
// disk and renames it into place, so the file is either old or new. Every step is
// checked: on any failure the temporary file is removed, the old file stays as it was
// and the system's description of the error comes back ("No space left on device").
// A new file gets 0666 less the umask; an existing one keeps its permissions, and a
// symbolic link keeps pointing to the file, which is the one replaced.
Status writeFileAtomically(const QString& path, QByteArrayView bytes);

struct FileWrite {
    QString path;
    QByteArray bytes;
};

// Writes each file as `writeFileAtomically` does, but flushes them to disk together,
// once per file system, before any is renamed into place: a library of many small
// files is saved (at quit, while logout waits) without one disk flush per file. One
// Status per file, in order; a failed file leaves its old file as it was.
std::vector<Status> writeFilesAtomically(const std::vector<FileWrite>& files);

// True for a name `writeFileAtomically` gives its temporary files: `base` followed by
// "." and six letters or digits.
[[nodiscard]] bool isAtomicWriteLeftover(const QString& fileName, const QString& base);

} // namespace platform
