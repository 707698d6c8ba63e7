#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// Turns a link text into a URL: the text is trimmed, must be a valid URL
// (strict parsing: blanks, '<', '>', '"', '|' or stray '%' inside give no URL),
// and a relative one (no scheme, or starting with "/" or "..") is resolved
// against `base`. Without a base a relative text prints "Can't sanatize URL.
// Base URL is missing!" and comes back still relative. Any thread.
[[nodiscard]] std::optional<QUrl> sanitizedURL(const QString& text,
                                               const std::optional<QUrl>& base = std::nullopt);
