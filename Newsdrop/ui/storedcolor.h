#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace platform {
class UserDefaults;
}

// The colour stored under `key` (data holding an archived colour); none when
// absent or not decodable.
[[nodiscard]] std::optional<QColor> storedColor(const platform::UserDefaults& defaults, const QString& key);
