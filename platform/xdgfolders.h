#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The XDG base folders from the environment, with the specification's fallbacks;
// a relative path in a variable is ignored as the specification says.
[[nodiscard]] QString xdgConfigHome();
[[nodiscard]] QString xdgDataHome();
[[nodiscard]] QStringList xdgConfigDirs();
[[nodiscard]] QStringList xdgDataDirs();

} // namespace platform
