#pragma once

#include <QString>
#include <QUuid>
#include <optional>

namespace model {

// A subscription's uuid names its files, so its text form is fixed: 36 characters,
// upper-case hexadecimal in groups 8-4-4-4-12, no braces.
[[nodiscard]] QString uuidText(const QUuid& uuid);
// Accepts exactly that form; braces, lower case or other lengths give none.
[[nodiscard]] std::optional<QUuid> uuidFromText(const QString& text);

} // namespace model
