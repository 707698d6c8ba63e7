/*
 * Prints lifetime lines only when the category's debug level, off by default, is enabled.
 */
#include "model/lifetimelog.h"

#include "platform/console.h"

Q_LOGGING_CATEGORY(newsdropLifetime, "newsdrop.lifetime", QtWarningMsg)

void model::printLifetimeLine(const QString& text) {
    if (newsdropLifetime().isDebugEnabled())
        platform::printLine(text);
}
