#pragma once

#include <QString>
#include <optional>

namespace platform {

// The two programs lie at fixed places below one prefix ("bin/Newsdrop",
// "libexec/Newsdrop/NWDPLauncher"). Given one program's absolute path and both
// relative places, returns the other program's path: as many trailing components
// as `ownRelativePath` has are dropped and `otherRelativePath` is appended. None
// when `ownPath` is not absolute or too short to hold its relative place, so a
// relative path (resolved against the working folder) is never produced. Pure.
[[nodiscard]] std::optional<QString>
siblingProgramPath(const QString& ownPath, const QString& ownRelativePath, const QString& otherRelativePath);

} // namespace platform
