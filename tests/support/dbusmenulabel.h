#pragma once

#include <QString>

namespace testsupport {

// What a D-Bus menu panel shows for an exported label: "__" is "_", the first other
// "_" marks the access key and is not shown, nor are later ones.
inline QString dbusmenuShows(const QString& label) {
    QString shown;
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label.at(i) != QLatin1Char('_'))
            shown += label.at(i);
        else if (i + 1 < label.size() && label.at(i + 1) == QLatin1Char('_'))
            shown += label.at(++i);
    }
    return shown;
}

} // namespace testsupport
