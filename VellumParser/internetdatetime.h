#pragma once

#include <QDateTime>
#include <optional>
#include <string_view>

// Reads the internet date-and-time form: "2020-01-02T03:04:05Z" or with an offset
// "+01:00". Anything else, a fraction of a second included, gives none.
[[nodiscard]] std::optional<QDateTime> dateFromInternetDateTime(std::string_view text);
