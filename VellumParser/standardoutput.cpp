/*
 * Writes the line as UTF-8 with its break through one fwrite, then flushes.
 */
#include "VellumParser/standardoutput.h"

#include <cstdio>

void printLineToStandardOutput(const QString& line) {
    QByteArray bytes = line.toUtf8();
    bytes.append('\n');
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}
