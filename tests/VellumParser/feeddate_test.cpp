/*
 * Runs dateFromFeedString over a table of feed date texts. Each result is turned to UTC with
 * milliseconds and compared with the expected text, or with a marker meaning no date. The table
 * covers the mail-style pattern, with its zone names, comments and loose blanks, and the internet
 * date-and-time pattern, with its fractions, offsets and date-only forms. Each row becomes its own
 * named test through the parameterised suite. A second test sets a German default locale and a
 * Berlin TZ, checks two dates, then restores both.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QTimeZone>
#include <cstdlib>
#include <ctime>

#include "VellumParser/feeddate.h"

namespace {

// One table row, whose name becomes the test name suffix, so names must be unique and hold only
// letters and digits for gtest to accept them.
struct DateCase {
    const char* name;
    const char* text;
    const char* expectedUtc; // ISO text with milliseconds, or nullptr for no date
};

QString utcText(const std::optional<QDateTime>& date) {
    return date ? date->toUTC().toString(Qt::ISODateWithMs) : QStringLiteral("<none>");
}

// gtest finds this overload by argument lookup and uses it to print a failing parameter, showing
// only the row's name.
void PrintTo(const DateCase& row, std::ostream* out) {
    *out << row.name;
}

// Worked values: "-05:30" adds five and a half hours, so 10:00 becomes 15:30Z. The two-digit years
// 97 and 24 become 1997 and 2024. Second 60 is held as 59.999. Fractions are cut rather than
// rounded, so .987654321 gives .987.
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
    // Mail dates that are no dates.
    {"RssNoZone", "Mon, 01 Jan 2024 10:00:00", nullptr},
    {"RssZoneNameTooLong", "Mon, 01 Jan 2024 10:00:00 Europe", nullptr},
    {"RssLocalMilitaryLetter", "Mon, 01 Jan 2024 10:00:00 J", nullptr},
    {"RssGermanNames", "Mo, 01 Mär 2024 10:00:00 GMT", nullptr},
    {"RssInvalidDay", "Thu, 30 Feb 2024 10:00:00 GMT", nullptr},
    {"RssTrailingText", "Mon, 01 Jan 2024 10:00:00 GMT junk", nullptr},
    {"RssNoTime", "Mon, 01 Jan 2024 GMT", nullptr},
    {"RssThreeDigitHour", "Mon, 01 Jan 2024 100:00:00 GMT", nullptr},
    {"RssUnclosedComment", "Mon, 01 Jan 2024 10:00:00 GMT (UTC", nullptr},
    // Zone names beyond the mail standard's: their offset when they have one meaning,
    // else the date and time with no offset (-0000), rather than no date at all.
    {"RssCentralEuropeanSummer", "Tue, 10 Jun 2003 14:00:00 CEST", "2003-06-10T12:00:00.000Z"},
    {"RssBritishSummer", "Tue, 10 Jun 2003 05:00:00 BST", "2003-06-10T04:00:00.000Z"},
    {"RssIndia", "Tue, 10 Jun 2003 09:30:00 IST", "2003-06-10T04:00:00.000Z"},
    {"RssEasternEuropean", "Mon, 01 Jan 2024 12:00:00 eet", "2024-01-01T10:00:00.000Z"},
    {"RssUnknownZone", "Mon, 01 Jan 2024 10:00:00 XYZ", "2024-01-01T10:00:00.000Z"},
    // The rest of the mail grammar and the shapes real feeds write.
    {"RssNoSeconds", "Mon, 01 Jan 2024 10:00 GMT", "2024-01-01T10:00:00.000Z"},
    {"RssNoWeekday", "01 Jan 2024 10:00:00 GMT", "2024-01-01T10:00:00.000Z"},
    {"RssNoWeekdayNoSeconds", "1 Jan 2024 9:05 +0100", "2024-01-01T08:05:00.000Z"},
    {"RssOneDigitHour", "Wed, 02 Oct 2002 8:00:00 EST", "2002-10-02T13:00:00.000Z"},
    {"RssLowerCaseZone", "Mon, 01 Jan 2024 10:00:00 gmt", "2024-01-01T10:00:00.000Z"},
    {"RssLowerCaseNorthAmerican", "Mon, 01 Jul 2024 10:00:00 pdt", "2024-07-01T17:00:00.000Z"},
    {"RssUniversalTime", "Mon, 01 Jan 2024 10:00:00 UT", "2024-01-01T10:00:00.000Z"},
    {"RssMilitaryZoneHasNoOffset", "Mon, 01 Jan 2024 10:00:00 A", "2024-01-01T10:00:00.000Z"},
    {"RssMilitaryZ", "Mon, 01 Jan 2024 10:00:00 z", "2024-01-01T10:00:00.000Z"},
    {"RssNegativeZeroOffset", "Mon, 01 Jan 2024 10:00:00 -0000", "2024-01-01T10:00:00.000Z"},
    {"RssTwoDigitYear", "Thu, 13 Feb 97 23:32:00 GMT", "1997-02-13T23:32:00.000Z"},
    {"RssTwoDigitYearThisCentury", "Sat, 05 Oct 24 06:00:00 GMT", "2024-10-05T06:00:00.000Z"},
    {"RssSurroundingWhiteSpace", "\n\t  Mon, 01 Jan 2024 10:00:00 GMT \n", "2024-01-01T10:00:00.000Z"},
    {"RssExtraBlanks", "Mon,  1 Jan  2024  10:00:00  GMT", "2024-01-01T10:00:00.000Z"},
    {"RssNoBlankAfterComma", "Mon,01 Jan 2024 10:00:00 GMT", "2024-01-01T10:00:00.000Z"},
    {"RssNoComma", "Mon 01 Jan 2024 10:00:00 GMT", "2024-01-01T10:00:00.000Z"},
    {"RssCommentAfterZone", "Mon, 01 Jan 2024 10:00:00 +0000 (UTC)", "2024-01-01T10:00:00.000Z"},
    {"RssLongAbbreviations", "Tues, 03 Sept 2024 10:00:00 GMT", "2024-09-03T10:00:00.000Z"},
    {"RssLeapSecond", "Sat, 31 Dec 2016 23:59:60 GMT", "2016-12-31T23:59:59.999Z"},
    {"RssLowerCaseEverything", "wed, 02 oct 2002 13:00:00 gmt", "2002-10-02T13:00:00.000Z"},
    // The atom pattern: a literal Z means UTC.
    {"AtomZ", "2024-03-05T06:07:08Z", "2024-03-05T06:07:08.000Z"},
    {"AtomLeapDay", "2024-02-29T23:59:59Z", "2024-02-29T23:59:59.000Z"},
    {"AtomBadMonth", "2024-13-05T06:07:08Z", nullptr},
    {"AtomBadHour", "2024-03-05T24:00:00Z", nullptr},
    {"AtomShortYear", "24-03-05T06:07:08Z", nullptr},
    // atom2: an offset with a colon.
    {"Atom2Offset", "2024-03-05T06:07:08+01:00", "2024-03-05T05:07:08.000Z"},
    {"Atom2NegativeOffset", "2024-03-05T23:00:00-02:30", "2024-03-06T01:30:00.000Z"},
    // atom3: a fraction of a second, and an offset with or without colon or Z.
    {"Atom3OneDigit", "2024-03-05T06:07:08.5+0100", "2024-03-05T05:07:08.500Z"},
    {"Atom3Milliseconds", "2024-03-05T06:07:08.123Z", "2024-03-05T06:07:08.123Z"},
    {"Atom3Microseconds", "2024-03-05T06:07:08.123456-01:00", "2024-03-05T07:07:08.123Z"},
    {"Atom3NoDigits", "2024-03-05T06:07:08.Z", nullptr},
    {"Atom3NoZone", "2024-03-05T06:07:08.5", nullptr},
    // The rest of the internet date-and-time grammar and its common shapes.
    {"IsoOffsetWithoutColon", "2024-03-05T06:07:08+0100", "2024-03-05T05:07:08.000Z"},
    {"IsoOffsetHoursOnly", "2024-03-05T06:07:08-03", "2024-03-05T09:07:08.000Z"},
    {"IsoLowerCaseTAndZ", "2024-03-05t06:07:08z", "2024-03-05T06:07:08.000Z"},
    {"IsoBlankForT", "2024-03-05 06:07:08+00:00", "2024-03-05T06:07:08.000Z"},
    {"IsoNoSeconds", "2024-03-05T06:07+01:00", "2024-03-05T05:07:00.000Z"},
    {"IsoNanoseconds", "2024-03-05T06:07:08.987654321Z", "2024-03-05T06:07:08.987Z"},
    {"IsoLongFraction", "2024-03-05T06:07:08.1234567890123Z", "2024-03-05T06:07:08.123Z"},
    {"IsoLeapSecond", "2016-12-31T23:59:60Z", "2016-12-31T23:59:59.999Z"},
    {"DateOnly", "2024-03-05", "2024-03-05T00:00:00.000Z"},
    {"DateOnlyWithLineBreaks", "\n  2024-03-05\n", "2024-03-05T00:00:00.000Z"},
    {"LeadingBlank", " 2024-03-05T06:07:08Z", "2024-03-05T06:07:08.000Z"},
    {"TrailingLineBreak", "2024-03-05T06:07:08Z\n", "2024-03-05T06:07:08.000Z"},
    {"IsoNoZone", "2024-03-05T06:07:08", nullptr},
    {"IsoOffsetTooLarge", "2024-03-05T06:07:08+24:00", nullptr},
    {"IsoColonWithoutMinutes", "2024-03-05T06:07:08+01:", nullptr},
    {"IsoInvalidDay", "2024-02-30", nullptr},
    {"YearMonthOnly", "2024-03", nullptr},
    {"Empty", "", nullptr},
    {"OnlyBlanks", " \n\t", nullptr},
    {"NotADate", "yesterday", nullptr},
};

// Empty fixture; TEST_P needs a class to parameterise over DateCase.
class FeedDate : public ::testing::TestWithParam<DateCase> {};

} // namespace

// Each text is decoded from UTF-8 first, so non-ASCII rows such as the German month name reach the
// parser as real characters, not as bytes.
TEST_P(FeedDate, ReadsTheWholeTextWithTheFirstMatchingPattern) {
    const DateCase& row = GetParam();
    const auto date = dateFromFeedString(QString::fromUtf8(row.text));
    EXPECT_EQ(utcText(date), row.expectedUtc ? QString::fromUtf8(row.expectedUtc) : QStringLiteral("<none>"));
}

// The name generator appends each row's name, e.g.
// Cases/FeedDate.ReadsTheWholeTextWithTheFirstMatchingPattern/RssGmt.
INSTANTIATE_TEST_SUITE_P(Cases, FeedDate, ::testing::ValuesIn(dateCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A German user with a Berlin clock once got no rss dates and shifted atom
// dates; the result must not depend on either.
TEST(FeedDateSettings, IgnoresTheUserLocaleAndTimeZone) {
    // A default-constructed QLocale is the current default, kept here so it can be put back.
    const QLocale savedLocale;
    // qgetenv returns a null array when TZ is unset, which lets the restore below tell unset from
    // empty.
    const QByteArray savedTz = qgetenv("TZ");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    qputenv("TZ", "Europe/Berlin");
    // tzset makes the C library reread TZ; without it the process could keep its old zone and the
    // check would not run under Berlin time.
    tzset();

    // The expected texts match the table's, so any use of localised month names or the local zone
    // shows up as a mismatch.
    EXPECT_EQ(utcText(dateFromFeedString("Tue, 10 Jun 2003 04:00:00 GMT")), "2003-06-10T04:00:00.000Z");
    EXPECT_EQ(utcText(dateFromFeedString("2024-03-05T06:07:08Z")), "2024-03-05T06:07:08.000Z");

    // EXPECT failures do not return early, so this restore still runs when a check fails, and
    // later tests see the original locale and zone.
    QLocale::setDefault(savedLocale);
    // An unset TZ is removed again rather than set to empty, since the two can select different
    // zones.
    if (savedTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedTz);
    tzset();
}
