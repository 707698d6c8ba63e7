#pragma once

#include <QString>

// Writes `line` and a line break to standard output in one write, so lines
// printed from worker threads do not interleave.
void printLineToStandardOutput(const QString& line);
