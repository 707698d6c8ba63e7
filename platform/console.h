#pragma once

#include <QString>

namespace platform {

// Writes `text` and a newline to standard output as UTF-8, flushed at once. The
// program's printed messages go through here so lines from several threads never
// interleave. Safe to call from any thread.
void printLine(const QString& text);
void printLine(const char* text);

} // namespace platform
