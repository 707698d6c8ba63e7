#pragma once

#include <QString>
#include <QUrl>
#include <optional>

#include "VellumParser/vellumentry.h"

namespace articletemplate {

// The template "feed_article.html" from the resources as UTF-8, or the empty text
// when it cannot be read.
[[nodiscard]] QString templateText();

// `templateText` with the entry's title and content in place. The title is written
// as pure ASCII; raw content goes in as markup, plain text escaped with its line
// breaks kept. Relative addresses in the content resolve against `baseURL` (an http
// or https address; anything else is left out). The empty text when `templateText`
// is empty.
[[nodiscard]] QString articleHtml(const QString& templateText, const VellumEntry& entry,
                                  const std::optional<QUrl>& baseURL = std::nullopt);

} // namespace articletemplate
