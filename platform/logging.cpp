/*
 * Defines the program's logging categories at warning level by default, so their debug lines stay
 * off, and the debugLine helpers that print only when a category's debug output is on.
 */
#include "platform/logging.h"

#include "platform/console.h"

namespace platform::logging {

Q_LOGGING_CATEGORY(feed, "newsdrop.feed", QtWarningMsg)
Q_LOGGING_CATEGORY(icon, "newsdrop.icon", QtWarningMsg)
Q_LOGGING_CATEGORY(menu, "newsdrop.menu", QtWarningMsg)
Q_LOGGING_CATEGORY(library, "newsdrop.library", QtWarningMsg)
Q_LOGGING_CATEGORY(network, "newsdrop.network", QtWarningMsg)

void debugLine(const QLoggingCategory& category, const QString& text) {
    if (category.isDebugEnabled())
        printLine(text);
}

void debugLine(const QLoggingCategory& category, const char* text) {
    if (category.isDebugEnabled())
        printLine(text);
}

} // namespace platform::logging
