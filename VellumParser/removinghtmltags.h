#pragma once

#include <QString>

// Strips markup with a deliberately rough rule set: first everything from a
// "<" to the next "/>" with no "/" between is dropped, then, for each
// tag-text-tag run of the original text, both tags (or the whole run for head,
// script and style) are removed everywhere in the text. So "<p>a<br/>b</p>"
// gives "b</p>". Character references are kept. Pure function, any thread.
[[nodiscard]] QString removingHTMLTags(const QString& text);
