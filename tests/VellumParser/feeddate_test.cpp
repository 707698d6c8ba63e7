#include <gtest/gtest.h>

#include <QLocale>
#include <QTimeZone>
#include <cstdlib>
#include <ctime>

#include "VellumParser/feeddate.h"

namespace {

struct DateCase {
    const char* name;
    const char* text;
    const char* expectedUtc; // ISO text with milliseconds, or nullptr for no date
};

QString utcText(const std::optional<QDateTime>& date) {
    return date ? date->toUTC().toString(Qt::ISODateWithMs) : QStringLiteral("<none>");
}

void PrintTo(const DateCase& row, std::ostream* out) {
    *out << row.name;
}

const DateCase dateCases[] = {
    // The rss pattern: English names in any case, the usual zones and offsets.
    {"RssGmt", "Tue, 10 Jun 2003 04:00:00 GMT", "2003-06-10T04:00:00.000Z"},
    {"RssOneDigitDay", "Tue, 3 Jun 2008 11:05:30 GMT", "2008-06-03T11:05:30.000Z"},
    {"RssOffset", "Mon, 01 Jan 2024 10:00:00 +0200", "2024-01-01T08:00:00.000Z"},
    {"RssOffsetWithColon", "Mon, 01 Jan 2024 10:00:00 -05:30", "2024-01-01T15:30:00.000Z"},
    {"RssPacificDaylight", "Mon, 01 Jul 2024 10:00:00 PDT", "2024-07-01T17:00:00.000Z"},
    {"RssEastern", "Mon, 01 Jan 2024 10:00:00 EST", "2024-01-01T15:00:00.000Z"},
    {"RssUtc", "Mon, 01 Jan 2024 10:00:00 UTC", "2024-01-01T10:00:00.000Z"},
    {"RssGmtWithOffset", "Mon, 01 Jan 2024 10:00:00 GMT+01:00", "2024-01-01T09:00:00.000Z"},
    {"RssFullNames", "Monday, 01 January 2024 10:00:00 GMT", "2024-01-01T10:00:00.000Z"},
    {"RssLowerCaseNames", "mon, 01 jan 2024 10:00:00 GMT", "2024-01-01T10:00:00.000Z"},
    {"RssWrongWeekdayIgnored", "Fri, 01 Jan 2024 10:00:00 GMT", "2024-01-01T10:00:00.000Z"},
    // Dates that fail the rss pattern as written.
    {"RssNoSeconds", "Mon, 01 Jan 2024 10:00 GMT", nullptr},
    {"RssNoWeekday", "01 Jan 2024 10:00:00 GMT", nullptr},
    {"RssNoZone", "Mon, 01 Jan 2024 10:00:00", nullptr},
    {"RssUnknownZone", "Mon, 01 Jan 2024 10:00:00 XYZ", nullptr},
    {"RssGermanNames", "Mo, 01 Mär 2024 10:00:00 GMT", nullptr},
    {"RssInvalidDay", "Thu, 30 Feb 2024 10:00:00 GMT", nullptr},
    {"RssTrailingText", "Mon, 01 Jan 2024 10:00:00 GMT junk", nullptr},
    // The atom pattern: a literal Z means UTC.
    {"AtomZ", "2024-03-05T06:07:08Z", "2024-03-05T06:07:08.000Z"},
    {"AtomLeapDay", "2024-02-29T23:59:59Z", "2024-02-29T23:59:59.000Z"},
    {"AtomBadMonth", "2024-13-05T06:07:08Z", nullptr},
    {"AtomBadHour", "2024-03-05T24:00:00Z", nullptr},
    {"AtomLowerCaseT", "2024-03-05t06:07:08Z", nullptr},
    {"AtomShortYear", "24-03-05T06:07:08Z", nullptr},
    // atom2: an offset with a colon.
    {"Atom2Offset", "2024-03-05T06:07:08+01:00", "2024-03-05T05:07:08.000Z"},
    {"Atom2NegativeOffset", "2024-03-05T23:00:00-02:30", "2024-03-06T01:30:00.000Z"},
    {"Atom2OffsetWithoutColon", "2024-03-05T06:07:08+0100", nullptr},
    // atom3: a fraction of a second, and an offset with or without colon or Z.
    {"Atom3OneDigit", "2024-03-05T06:07:08.5+0100", "2024-03-05T05:07:08.500Z"},
    {"Atom3Milliseconds", "2024-03-05T06:07:08.123Z", "2024-03-05T06:07:08.123Z"},
    {"Atom3Microseconds", "2024-03-05T06:07:08.123456-01:00", "2024-03-05T07:07:08.123Z"},
    {"Atom3NoDigits", "2024-03-05T06:07:08.Z", nullptr},
    {"Atom3NoZone", "2024-03-05T06:07:08.5", nullptr},
    // Whole-text matching: nothing is trimmed, nothing else is read.
    {"Empty", "", nullptr},
    {"LeadingBlank", " 2024-03-05T06:07:08Z", nullptr},
    {"TrailingLineBreak", "2024-03-05T06:07:08Z\n", nullptr},
    {"DateOnly", "2024-03-05", nullptr},
    {"NotADate", "yesterday", nullptr},
};

class FeedDate : public ::testing::TestWithParam<DateCase> {};

} // namespace

TEST_P(FeedDate, ReadsTheWholeTextWithTheFirstMatchingPattern) {
    const DateCase& row = GetParam();
    const auto date = dateFromFeedString(QString::fromUtf8(row.text));
    EXPECT_EQ(utcText(date), row.expectedUtc ? QString::fromUtf8(row.expectedUtc) : QStringLiteral("<none>"));
}

INSTANTIATE_TEST_SUITE_P(Cases, FeedDate, ::testing::ValuesIn(dateCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A German user with a Berlin clock once got no rss dates and shifted atom
// dates; the result must not depend on either.
TEST(FeedDateSettings, IgnoresTheUserLocaleAndTimeZone) {
    const QLocale savedLocale;
    const QByteArray savedTz = qgetenv("TZ");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    qputenv("TZ", "Europe/Berlin");
    tzset();

    EXPECT_EQ(utcText(dateFromFeedString("Tue, 10 Jun 2003 04:00:00 GMT")), "2003-06-10T04:00:00.000Z");
    EXPECT_EQ(utcText(dateFromFeedString("2024-03-05T06:07:08Z")), "2024-03-05T06:07:08.000Z");

    QLocale::setDefault(savedLocale);
    if (savedTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedTz);
    tzset();
}
