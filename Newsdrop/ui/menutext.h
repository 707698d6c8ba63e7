#pragma once

#include <QString>

// A text for a QAction that shows exactly as given in a menu Qt draws: "&" would
// otherwise mark a mnemonic and vanish, and a tab would split the text into a
// shortcut column.
[[nodiscard]] inline QString menuText(QString text) {
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}
