#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Reads a feed's date text: the mail form of the rss pattern, else the internet
// date-and-time form of the atom patterns, each in its full grammar
// (internetdatetime.h). White space around the date is skipped. The result does not
// depend on the user's locale, calendar or time zone: day and month names are
// English, the calendar is Gregorian, the date comes back in UTC. Pure function, any
// thread.
[[nodiscard]] std::optional<QDateTime> dateFromFeedString(const QString& text);
