#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <functional>
#include <optional>

namespace Date {

// The date patterns of feeds (Unicode date-format patterns), in the order in
// which `dateFromFeedString` tries them. Each case is identified by its
// pattern, so comparing or hashing a case is comparing or hashing its pattern.
enum class FeedFormat { rss, atom, atom2, atom3 };

inline constexpr std::array<FeedFormat, 4> allFeedFormats{FeedFormat::rss, FeedFormat::atom,
                                                          FeedFormat::atom2, FeedFormat::atom3};

[[nodiscard]] QString pattern(FeedFormat format);

// The case whose pattern is exactly `pattern`, or no value.
[[nodiscard]] std::optional<FeedFormat> feedFormatFromPattern(const QString& pattern);

[[nodiscard]] std::size_t qHash(FeedFormat format, std::size_t seed = 0) noexcept;

} // namespace Date

template <> struct std::hash<Date::FeedFormat> {
    std::size_t operator()(Date::FeedFormat format) const noexcept { return Date::qHash(format); }
};
