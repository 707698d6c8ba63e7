#pragma once

#include <QString>

// The text of a key of the program's string table; a key without text shows as
// the key itself.
[[nodiscard]] QString localizedString(const QString& key);
