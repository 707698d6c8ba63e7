#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Reads a feed's date text with the patterns of Date::FeedFormat, tried in
// order; each must match the whole text (surrounding blanks are not trimmed).
// The result does not depend on the user's locale, calendar or time zone:
// day and month names are English (abbreviated or full, any letter case), the
// calendar is Gregorian, and the literal "Z" of the atom pattern means UTC.
// The rss pattern's zone is GMT, UT, UTC, Z, one of the North American
// abbreviations EST, EDT, CST, CDT, MST, MDT, PST, PDT, or an offset (+0000,
// +00:00, also after GMT or UTC); its day of the month may have one digit, and
// a day name that disagrees with the date is ignored. atom2 takes "Z" or
// +hh:mm; atom3 takes one to nine fraction digits (kept to the millisecond) and
// "Z", +hhmm or +hh:mm. The date comes back in UTC. Pure function, any thread.
[[nodiscard]] std::optional<QDateTime> dateFromFeedString(const QString& text);
