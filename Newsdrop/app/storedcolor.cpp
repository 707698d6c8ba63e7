/*
 * Answers every lookup with no colour, ignoring both the defaults and the key.
 */
#include "app/storedcolor.h"

#include "platform/userdefaults.h"

std::optional<QColor> storedColor(const platform::UserDefaults& defaults, const QString& key) {
    (void)defaults;
    (void)key;
    return std::nullopt;
}
