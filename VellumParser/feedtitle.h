#pragma once

#include <QString>

// A title as one line: runs of white space (blanks, tabs, line breaks) become one
// blank and none is left at either end. Other spaces, such as U+00A0, stay.
// Pure function, any thread.
[[nodiscard]] QString collapsedTitle(const QString& text);
