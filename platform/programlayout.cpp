/*
 * Derives the other program's absolute path by swapping trailing path components as text, with no
 * lookup on disk.
 */
#include "platform/programlayout.h"

#include <QStringList>

namespace platform {

std::optional<QString> siblingProgramPath(const QString& ownPath, const QString& ownRelativePath,
                                          const QString& otherRelativePath) {
    if (!ownPath.startsWith(QLatin1Char('/')))
        return std::nullopt;
    QStringList components = ownPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const qsizetype dropped = ownRelativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts).size();
    if (components.size() < dropped)
        return std::nullopt;
    // For example, "/usr/bin/Newsdrop" with "bin/Newsdrop" keeps [usr] and then gives
    // "/usr/libexec/Newsdrop/NWDPLauncher".
    components.resize(components.size() - dropped);
    components += otherRelativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return QLatin1Char('/') + components.join(QLatin1Char('/'));
}

} // namespace platform
