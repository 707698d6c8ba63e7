#pragma once

#include <QString>
#include <optional>

namespace launcher {

// The main program's executable for the launcher at `launcherPath`, from the layout
// both programs are built and installed in; none when the path is too short for it.
[[nodiscard]] std::optional<QString> mainExecutablePath(const QString& launcherPath);

} // namespace launcher
