#pragma once

#include <QLoggingCategory>

// Lines printed when model objects go away ("Removing FeedItem: ..."): one per article
// and subscription, so they are printed only with this category's debug level on
// (QT_LOGGING_RULES="newsdrop.lifetime.debug=true").
Q_DECLARE_LOGGING_CATEGORY(newsdropLifetime)

namespace model {

// Prints `text` as one line on standard output when the category is on.
void printLifetimeLine(const QString& text);

} // namespace model
