#pragma once

#include <QString>
#include <ostream>

// gtest shows a QString that fails a comparison as its text, not as bytes.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << text.toStdString();
}
