#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Replaces the file at `path` with `data` through a temporary file and a rename, so
// a reader sees the old or the new content, never a part. False (with the system's
// reason in `error` when given) when any step fails; the old file is then untouched.
[[nodiscard]] bool saveFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

} // namespace platform
