#include "VellumParser/feeddate.h"

#include <array>
#include <string_view>

#include "VellumParser/internetdatetime.h"

namespace {
// No date in either grammar comes near this length, comments aside.
constexpr qsizetype maximumDateLength = 256;
} // namespace

std::optional<QDateTime> dateFromFeedString(const QString& text) {
    const QStringView trimmed = QStringView(text).trimmed();
    if (trimmed.isEmpty() || trimmed.size() > maximumDateLength)
        return std::nullopt;
    // Both grammars are ASCII; any other character only has to fail to match.
    std::array<char, maximumDateLength> ascii{};
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const char16_t c = trimmed[i].unicode();
        ascii[static_cast<std::size_t>(i)] = c < 0x80 ? static_cast<char>(c) : '\x7f';
    }
    const std::string_view view(ascii.data(), static_cast<std::size_t>(trimmed.size()));
    if (auto date = dateFromMessageDateTime(view))
        return date;
    return dateFromInternetDateTime(view);
}
