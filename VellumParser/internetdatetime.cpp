#include "VellumParser/internetdatetime.h"

#include <array>

namespace {

constexpr std::array<std::string_view, 7> dayNames{"monday", "tuesday",  "wednesday", "thursday",
                                                   "friday", "saturday", "sunday"};
constexpr std::array<std::string_view, 12> monthNames{"january",   "february", "march",    "april",
                                                      "may",       "june",     "july",     "august",
                                                      "september", "october",  "november", "december"};

struct ZoneName {
    std::string_view name;
    int offsetMinutes;
};

// The mail standard's own names, then the names feeds commonly write, each with the
// offset it has wherever it is used; a name with several common meanings (AST, CST
// outside America) is left to the rule for unknown names.
constexpr std::array<ZoneName, 30> zoneNames{
    {{"gmt", 0},       {"utc", 0},        {"ut", 0},         {"est", -5 * 60},  {"edt", -4 * 60},
     {"cst", -6 * 60}, {"cdt", -5 * 60},  {"mst", -7 * 60},  {"mdt", -6 * 60},  {"pst", -8 * 60},
     {"pdt", -7 * 60}, {"akst", -9 * 60}, {"akdt", -8 * 60}, {"hst", -10 * 60}, {"wet", 0},
     {"west", 60},     {"bst", 60},       {"cet", 60},       {"cest", 2 * 60},  {"met", 60},
     {"mest", 2 * 60}, {"eet", 2 * 60},   {"eest", 3 * 60},  {"msk", 3 * 60},   {"ist", 5 * 60 + 30},
     {"jst", 9 * 60},  {"kst", 9 * 60},   {"aest", 10 * 60}, {"aedt", 11 * 60}, {"nzst", 12 * 60}}};

// Zone abbreviations run to five letters; anything longer is no zone.
constexpr std::size_t maximumZoneNameLength = 5;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase) {
    if (text.size() != lowerCase.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (lower(text[i]) != lowerCase[i])
            return false;
    }
    return true;
}

// Reads one grammar strictly from the start of a text; every reader either consumes
// what it expects or reports failure.
class Cursor {
  public:
    explicit Cursor(std::string_view source) : m_text(source) {}

    [[nodiscard]] bool atEnd() const { return m_position == m_text.size(); }
    [[nodiscard]] char peek() const { return atEnd() ? '\0' : m_text[m_position]; }

    bool literal(char expected) {
        if (peek() != expected)
            return false;
        ++m_position;
        return true;
    }

    // Between minDigits and maxDigits ASCII digits, as many as there are.
    std::optional<int> number(int minDigits, int maxDigits, int* digitCount = nullptr) {
        int value = 0;
        int count = 0;
        while (count < maxDigits && isDigit(peek())) {
            value = value * 10 + (m_text[m_position] - '0');
            ++m_position;
            ++count;
        }
        if (count < minDigits)
            return std::nullopt;
        if (digitCount)
            *digitCount = count;
        return value;
    }

    void skipDigits() {
        while (isDigit(peek()))
            ++m_position;
    }

    // The run of ASCII letters at the cursor, possibly empty.
    std::string_view word() {
        const std::size_t start = m_position;
        while (isLetter(peek()))
            ++m_position;
        return m_text.substr(start, m_position - start);
    }

    // White space and (nested) comments, as mail headers allow between their parts.
    bool skipSpaceAndComments() {
        for (;;) {
            while (isBlank(peek()))
                ++m_position;
            if (peek() != '(')
                return true;
            int depth = 0;
            do {
                const char c = peek();
                if (atEnd())
                    return false;
                ++m_position;
                if (c == '\\') {
                    if (atEnd())
                        return false;
                    ++m_position;
                } else if (c == '(') {
                    ++depth;
                } else if (c == ')') {
                    --depth;
                }
            } while (depth > 0);
        }
    }

    // A sign, two digits of hours and, with or without a colon, two of minutes;
    // `minutesOptional` also takes the hours alone.
    std::optional<int> offsetSeconds(bool minutesOptional) {
        if (peek() != '+' && peek() != '-')
            return std::nullopt;
        const int sign = peek() == '-' ? -1 : 1;
        ++m_position;
        const auto hours = number(2, 2);
        if (!hours)
            return std::nullopt;
        std::optional<int> minutes = 0;
        if (literal(':') || isDigit(peek()) || !minutesOptional)
            minutes = number(2, 2);
        if (!minutes || *hours > 23 || *minutes > 59)
            return std::nullopt;
        return sign * (*hours * 3600 + *minutes * 60);
    }

  private:
    std::string_view m_text;
    std::size_t m_position = 0;
};

struct Fields {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int offsetSeconds = 0;
};

std::optional<QDateTime> toDateTime(Fields fields) {
    // Both grammars allow a leap second, which a QTime cannot hold.
    if (fields.second == 60) {
        fields.second = 59;
        fields.millisecond = 999;
    }
    const QDate date(fields.year, fields.month, fields.day);
    if (!date.isValid() || fields.hour > 23 || fields.minute > 59 || fields.second > 59)
        return std::nullopt;
    // Shifting a UTC time avoids building a named offset zone for every date.
    const QDateTime utc(date, QTime(fields.hour, fields.minute, fields.second, fields.millisecond), Qt::UTC);
    return utc.addSecs(-fields.offsetSeconds);
}

// The index of the name that `word` abbreviates to three letters or more, in any case.
template <std::size_t N>
std::optional<int> nameIndex(std::string_view word, const std::array<std::string_view, N>& names) {
    if (word.size() < 3)
        return std::nullopt;
    for (std::size_t i = 0; i < N; ++i) {
        if (word.size() <= names[i].size() && equalsIgnoringCase(word, names[i].substr(0, word.size())))
            return static_cast<int>(i);
    }
    return std::nullopt;
}

// Military letters count the wrong way in the first mail standard, so later ones
// read them as carrying no offset; "J" is no zone at all. A name we do not know
// says the time is local somewhere unknown, which the mail standard writes -0000:
// the date and time still count.
std::optional<int> zoneSeconds(Cursor& cursor) {
    if (auto offset = cursor.offsetSeconds(false))
        return offset;
    const std::string_view name = cursor.word();
    if (name.size() == 1)
        return lower(name[0]) == 'j' ? std::nullopt : std::optional<int>(0);
    for (const ZoneName& zone : zoneNames) {
        if (!equalsIgnoringCase(name, zone.name))
            continue;
        if (zone.offsetMinutes == 0 && (cursor.peek() == '+' || cursor.peek() == '-'))
            return cursor.offsetSeconds(false);
        return zone.offsetMinutes * 60;
    }
    if (name.size() < 2 || name.size() > maximumZoneNameLength)
        return std::nullopt;
    return 0;
}

bool readTime(Cursor& cursor, Fields& fields, int minHourDigits) {
    const auto hour = cursor.number(minHourDigits, 2);
    if (!hour || !cursor.literal(':'))
        return false;
    const auto minute = cursor.number(2, 2);
    if (!minute)
        return false;
    fields.hour = *hour;
    fields.minute = *minute;
    if (!cursor.literal(':'))
        return true;
    const auto second = cursor.number(2, 2);
    if (!second)
        return false;
    fields.second = *second;
    return true;
}

} // namespace

std::optional<QDateTime> dateFromInternetDateTime(std::string_view text) {
    Cursor cursor(trimmed(text));
    Fields fields;
    const auto year = cursor.number(4, 4);
    if (!year || !cursor.literal('-'))
        return std::nullopt;
    const auto month = cursor.number(2, 2);
    if (!month || !cursor.literal('-'))
        return std::nullopt;
    const auto day = cursor.number(2, 2);
    if (!day)
        return std::nullopt;
    fields.year = *year;
    fields.month = *month;
    fields.day = *day;
    if (cursor.atEnd())
        return toDateTime(fields);
    if (!cursor.literal('T') && !cursor.literal('t') && !cursor.literal(' '))
        return std::nullopt;
    if (!readTime(cursor, fields, 2))
        return std::nullopt;
    if (cursor.literal('.')) {
        int digitCount = 0;
        auto fraction = cursor.number(1, 3, &digitCount);
        if (!fraction)
            return std::nullopt;
        for (; digitCount < 3; ++digitCount)
            *fraction *= 10;
        fields.millisecond = *fraction;
        cursor.skipDigits();
    }
    if (!cursor.literal('Z') && !cursor.literal('z')) {
        const auto offset = cursor.offsetSeconds(true);
        if (!offset)
            return std::nullopt;
        fields.offsetSeconds = *offset;
    }
    if (!cursor.atEnd())
        return std::nullopt;
    return toDateTime(fields);
}

std::optional<QDateTime> dateFromMessageDateTime(std::string_view text) {
    Cursor cursor(trimmed(text));
    Fields fields;
    if (!cursor.skipSpaceAndComments())
        return std::nullopt;
    if (isLetter(cursor.peek())) {
        // A day name that disagrees with the date is ignored.
        if (!nameIndex(cursor.word(), dayNames) || !cursor.skipSpaceAndComments())
            return std::nullopt;
        cursor.literal(',');
        if (!cursor.skipSpaceAndComments())
            return std::nullopt;
    }
    const auto day = cursor.number(1, 2);
    if (!day || !cursor.skipSpaceAndComments())
        return std::nullopt;
    const auto month = nameIndex(cursor.word(), monthNames);
    if (!month || !cursor.skipSpaceAndComments())
        return std::nullopt;
    int yearDigits = 0;
    auto year = cursor.number(2, 4, &yearDigits);
    if (!year || !cursor.skipSpaceAndComments())
        return std::nullopt;
    if (yearDigits == 2)
        *year += *year < 50 ? 2000 : 1900;
    else if (yearDigits == 3)
        *year += 1900;
    fields.year = *year;
    fields.month = *month + 1;
    fields.day = *day;
    if (!readTime(cursor, fields, 1) || !cursor.skipSpaceAndComments())
        return std::nullopt;
    const auto offset = zoneSeconds(cursor);
    if (!offset || !cursor.skipSpaceAndComments() || !cursor.atEnd())
        return std::nullopt;
    fields.offsetSeconds = *offset;
    return toDateTime(fields);
}
