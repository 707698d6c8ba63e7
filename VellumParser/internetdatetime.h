#pragma once

#include <QDateTime>
#include <optional>
#include <string_view>

// The two date grammars of feeds, read from ASCII text independent of the user's
// locale, calendar and time zone. Both skip white space at either end and give the
// date in UTC, or none. Pure functions, any thread.

// The internet date-and-time form: "2020-01-02T03:04:05Z", the "T" and "Z" in either
// letter case or a blank for the "T", seconds and a fraction of any length optional
// (kept to the millisecond), the offset "+01:00", "+0100" or "+01"; a date alone
// ("2020-01-02") is midnight UTC.
[[nodiscard]] std::optional<QDateTime> dateFromInternetDateTime(std::string_view text);

// The mail date form: "Tue, 10 Jun 2003 04:00:00 GMT" with the day name optional (full,
// abbreviated, any letter case), a one- or two-digit day and hour, optional seconds, a
// two-digit year (00-49 is 20xx), any white space or comment between the parts, and as
// zone a numeric offset (also after GMT, UT or UTC), GMT, UT, UTC, the North American
// abbreviations, the common European and Asian-Pacific ones (CEST, BST, EET, IST, JST...),
// a military letter (which carries no offset), or any other name of two to five letters,
// read as -0000 (no offset).
[[nodiscard]] std::optional<QDateTime> dateFromMessageDateTime(std::string_view text);
