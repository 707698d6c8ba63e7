/*
 * Parses decimal integers through one shared digit reader: a strict form that takes the whole text
 * and refuses overflow, and a lenient form that takes the leading digits and saturates.
 */
#include "VellumParser/decimalinteger.h"

#include <limits>

namespace {
constexpr qint64 maximum = std::numeric_limits<qint64>::max();
constexpr qint64 minimum = std::numeric_limits<qint64>::min();

struct Digits {
    qint64 value = 0;
    qsizetype end = 0;
    bool overflowed = false;
};

// Reads digits from `start` as a value of the given sign, saturating.
Digits readDigits(const QString& text, qsizetype start, bool negative) {
    Digits digits{0, start, false};
    while (digits.end < text.size()) {
        const char16_t c = text.at(digits.end).unicode();
        if (c < u'0' || c > u'9')
            break;
        const int digit = c - u'0';
        if (!digits.overflowed) {
            // Negative values are built by subtracting, because the minimum has no positive
            // counterpart: value -922337203685477580 with digit 8 gives exactly the minimum, while
            // digit 9 makes the bound -922337203685477579 and overflows.
            if (negative) {
                if (digits.value < (minimum + digit) / 10)
                    digits.overflowed = true;
                else
                    digits.value = digits.value * 10 - digit;
            } else {
                if (digits.value > (maximum - digit) / 10)
                    digits.overflowed = true;
                else
                    digits.value = digits.value * 10 + digit;
            }
        }
        // Digits are still consumed after overflow, so end lands past the last digit.
        ++digits.end;
    }
    if (digits.overflowed)
        digits.value = negative ? minimum : maximum;
    return digits;
}
} // namespace

std::optional<qint64> strictDecimalInteger(const QString& text) {
    qsizetype start = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.at(0) == u'+' || text.at(0) == u'-')) {
        negative = text.at(0) == u'-';
        start = 1;
    }
    const Digits digits = readDigits(text, start, negative);
    // A lone sign, trailing characters ("12a") or overflow give no value.
    if (digits.end == start || digits.end != text.size() || digits.overflowed)
        return std::nullopt;
    return digits.value;
}

qint64 leadingDecimalInteger(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    bool negative = false;
    if (start < text.size() && (text.at(start) == u'+' || text.at(start) == u'-')) {
        negative = text.at(start) == u'-';
        ++start;
    }
    // No digits leaves the value at its initial 0; "  -12abc" gives -12.
    return readDigits(text, start, negative).value;
}
