#pragma once

#include <QLoggingCategory>
#include <QString>

// The program's chatty lines (one per feed, article, icon or menu build) go through
// these categories and are off unless QT_LOGGING_RULES turns them on, for instance
// QT_LOGGING_RULES="newsdrop.*.debug=true". Errors a user must see are printed with
// platform::printLine directly and stay on.
namespace platform::logging {

Q_DECLARE_LOGGING_CATEGORY(feed)    // "newsdrop.feed": fetching and parsing feeds
Q_DECLARE_LOGGING_CATEGORY(icon)    // "newsdrop.icon": finding and fetching feed icons
Q_DECLARE_LOGGING_CATEGORY(menu)    // "newsdrop.menu": building the status menu
Q_DECLARE_LOGGING_CATEGORY(library) // "newsdrop.library": library entries coming and going
Q_DECLARE_LOGGING_CATEGORY(network) // "newsdrop.network": the feed session's transfers

// Prints `text` as one line (platform::printLine) when `category`'s debug messages
// are on. Safe to call from any thread.
void debugLine(const QLoggingCategory& category, const QString& text);
void debugLine(const QLoggingCategory& category, const char* text);

} // namespace platform::logging
