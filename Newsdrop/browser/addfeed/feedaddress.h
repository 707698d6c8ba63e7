#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// The feed address a typed text stands for, white space around it and line breaks
// inside it (with the blanks beside them) removed: "feed:" texts as typed, texts whose
// scheme does not begin with "http" with "http://" in front, then only http, https
// and feed addresses (feed ones turned into web ones). None when nothing usable is left.
[[nodiscard]] std::optional<QUrl> preparedFeedURL(const QString& typed);
