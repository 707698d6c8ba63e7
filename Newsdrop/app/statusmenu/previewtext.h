#pragma once

#include <QString>

class VellumContent;

// The text an article preview shows for an entry's content: markup becomes text
// as a browser would lay it out in lines. Character references are decoded,
// white space collapses, block ends and <br> become line breaks (a blank line
// after paragraphs, headings and the like), list items start a line with a
// bullet, and every other tag goes, with the text of script, style and head.
// Plain content is shown as it stands. Pure function.
[[nodiscard]] QString previewText(const VellumContent& content);
[[nodiscard]] QString previewTextFromHtml(const QString& html);
