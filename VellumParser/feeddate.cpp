#include "VellumParser/feeddate.h"

#include <QStringView>
#include <array>

#include "VellumParser/feedformat.h"

namespace {

constexpr std::array<QStringView, 7> dayNames{u"Monday", u"Tuesday",  u"Wednesday", u"Thursday",
                                              u"Friday", u"Saturday", u"Sunday"};
constexpr std::array<QStringView, 12> monthNames{u"January",   u"February", u"March",    u"April",
                                                 u"May",       u"June",     u"July",     u"August",
                                                 u"September", u"October",  u"November", u"December"};

struct ZoneName {
    QStringView name;
    int offsetHours;
};

constexpr std::array<ZoneName, 12> zoneNames{{{u"GMT", 0},
                                              {u"UTC", 0},
                                              {u"UT", 0},
                                              {u"Z", 0},
                                              {u"EST", -5},
                                              {u"EDT", -4},
                                              {u"CST", -6},
                                              {u"CDT", -5},
                                              {u"MST", -7},
                                              {u"MDT", -6},
                                              {u"PST", -8},
                                              {u"PDT", -7}}};

// Reads one pattern strictly from the start of a text; every reader either
// consumes what it expects or reports failure.
class Cursor {
  public:
    explicit Cursor(QStringView source) : text(source) {}

    [[nodiscard]] bool atEnd() const { return position == text.size(); }

    bool literal(QStringView expected) {
        if (!text.sliced(position).startsWith(expected))
            return false;
        position += expected.size();
        return true;
    }

    // Between minDigits and maxDigits ASCII digits, as many as there are.
    std::optional<int> number(int minDigits, int maxDigits, int* digitCount = nullptr) {
        int value = 0;
        int count = 0;
        while (count < maxDigits && position < text.size() && text[position] >= u'0' &&
               text[position] <= u'9') {
            value = value * 10 + (text[position].unicode() - u'0');
            ++position;
            ++count;
        }
        if (count < minDigits)
            return std::nullopt;
        if (digitCount)
            *digitCount = count;
        return value;
    }

    // The index of the name found at the cursor, full or as its first three
    // letters, in any letter case.
    template <std::size_t N> std::optional<int> name(const std::array<QStringView, N>& names) {
        for (std::size_t i = 0; i < N; ++i) {
            for (QStringView form : {names[i], names[i].first(3)}) {
                if (text.sliced(position).startsWith(form, Qt::CaseInsensitive)) {
                    position += form.size();
                    return static_cast<int>(i);
                }
            }
        }
        return std::nullopt;
    }

    // A sign, two digits of hours and two of minutes, with the colon as asked.
    std::optional<int> offsetSeconds(bool withColon) {
        if (position >= text.size() || (text[position] != u'+' && text[position] != u'-'))
            return std::nullopt;
        const int sign = text[position] == u'-' ? -1 : 1;
        ++position;
        const auto hours = number(2, 2);
        if (!hours || (withColon && !literal(u":")))
            return std::nullopt;
        const auto minutes = number(2, 2);
        if (!minutes || *hours > 23 || *minutes > 59)
            return std::nullopt;
        return sign * (*hours * 3600 + *minutes * 60);
    }

    std::optional<int> offsetSecondsEitherForm() {
        const qsizetype start = position;
        if (auto offset = offsetSeconds(true))
            return offset;
        position = start;
        return offsetSeconds(false);
    }

    std::optional<int> rssZoneSeconds() {
        const qsizetype start = position;
        if (auto offset = offsetSecondsEitherForm())
            return offset;
        position = start;
        for (const ZoneName& zone : zoneNames) {
            if (!literal(zone.name))
                continue;
            if ((zone.name == u"GMT" || zone.name == u"UTC") && !atEnd())
                return offsetSecondsEitherForm();
            return zone.offsetHours * 3600;
        }
        return std::nullopt;
    }

  private:
    QStringView text;
    qsizetype position = 0;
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

std::optional<QDateTime> toDateTime(const Fields& fields) {
    const QDate date(fields.year, fields.month, fields.day);
    if (!date.isValid() || fields.hour > 23 || fields.minute > 59 || fields.second > 59)
        return std::nullopt;
    const QDateTime local(date, QTime(fields.hour, fields.minute, fields.second, fields.millisecond),
                          Qt::UTC);
    return local.addSecs(-fields.offsetSeconds);
}

bool readIsoDateAndTime(Cursor& cursor, Fields& fields) {
    const auto year = cursor.number(4, 4);
    if (!year || !cursor.literal(u"-"))
        return false;
    const auto month = cursor.number(2, 2);
    if (!month || !cursor.literal(u"-"))
        return false;
    const auto day = cursor.number(2, 2);
    if (!day || !cursor.literal(u"T"))
        return false;
    const auto hour = cursor.number(2, 2);
    if (!hour || !cursor.literal(u":"))
        return false;
    const auto minute = cursor.number(2, 2);
    if (!minute || !cursor.literal(u":"))
        return false;
    const auto second = cursor.number(2, 2);
    if (!second)
        return false;
    fields = {*year, *month, *day, *hour, *minute, *second, 0, 0};
    return true;
}

std::optional<QDateTime> parseRss(QStringView text) {
    Cursor cursor(text);
    Fields fields;
    if (!cursor.name(dayNames) || !cursor.literal(u", "))
        return std::nullopt;
    const auto day = cursor.number(1, 2);
    if (!day || !cursor.literal(u" "))
        return std::nullopt;
    const auto month = cursor.name(monthNames);
    if (!month || !cursor.literal(u" "))
        return std::nullopt;
    const auto year = cursor.number(4, 4);
    if (!year || !cursor.literal(u" "))
        return std::nullopt;
    const auto hour = cursor.number(2, 2);
    if (!hour || !cursor.literal(u":"))
        return std::nullopt;
    const auto minute = cursor.number(2, 2);
    if (!minute || !cursor.literal(u":"))
        return std::nullopt;
    const auto second = cursor.number(2, 2);
    if (!second || !cursor.literal(u" "))
        return std::nullopt;
    const auto offset = cursor.rssZoneSeconds();
    if (!offset || !cursor.atEnd())
        return std::nullopt;
    fields = {*year, *month + 1, *day, *hour, *minute, *second, 0, *offset};
    return toDateTime(fields);
}

std::optional<QDateTime> parseAtom(QStringView text) {
    Cursor cursor(text);
    Fields fields;
    if (!readIsoDateAndTime(cursor, fields) || !cursor.literal(u"Z") || !cursor.atEnd())
        return std::nullopt;
    return toDateTime(fields);
}

std::optional<QDateTime> parseAtom2(QStringView text) {
    Cursor cursor(text);
    Fields fields;
    if (!readIsoDateAndTime(cursor, fields))
        return std::nullopt;
    if (!cursor.literal(u"Z")) {
        const auto offset = cursor.offsetSeconds(true);
        if (!offset)
            return std::nullopt;
        fields.offsetSeconds = *offset;
    }
    if (!cursor.atEnd())
        return std::nullopt;
    return toDateTime(fields);
}

std::optional<QDateTime> parseAtom3(QStringView text) {
    Cursor cursor(text);
    Fields fields;
    if (!readIsoDateAndTime(cursor, fields) || !cursor.literal(u"."))
        return std::nullopt;
    int digitCount = 0;
    auto fraction = cursor.number(1, 9, &digitCount);
    if (!fraction)
        return std::nullopt;
    for (; digitCount < 3; ++digitCount)
        *fraction *= 10;
    for (; digitCount > 3; --digitCount)
        *fraction /= 10;
    fields.millisecond = *fraction;
    if (!cursor.literal(u"Z")) {
        const auto offset = cursor.offsetSecondsEitherForm();
        if (!offset)
            return std::nullopt;
        fields.offsetSeconds = *offset;
    }
    if (!cursor.atEnd())
        return std::nullopt;
    return toDateTime(fields);
}

std::optional<QDateTime> parse(Date::FeedFormat format, QStringView text) {
    switch (format) {
    case Date::FeedFormat::rss:
        return parseRss(text);
    case Date::FeedFormat::atom:
        return parseAtom(text);
    case Date::FeedFormat::atom2:
        return parseAtom2(text);
    case Date::FeedFormat::atom3:
        return parseAtom3(text);
    }
    return std::nullopt;
}

} // namespace

std::optional<QDateTime> dateFromFeedString(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    for (Date::FeedFormat format : Date::allFeedFormats) {
        if (auto date = parse(format, text))
            return date;
    }
    return std::nullopt;
}
