#pragma once

#include <QString>

#include "VellumParser/vellumentry.h"

namespace articletemplate {

// The template "feed_article.html" from the resources as UTF-8, or the empty text
// when it cannot be read.
[[nodiscard]] QString templateText();

// `templateText` with the entry's title and content in place. The title is written
// as pure ASCII; raw content goes in as markup, plain text escaped with its line
// breaks kept. The empty text when `templateText` is empty.
[[nodiscard]] QString articleHtml(const QString& templateText, const VellumEntry& entry);

} // namespace articletemplate
