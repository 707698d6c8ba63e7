/*
 * Resolves the XDG base folders from the environment. Each path is cleaned, and the standard
 * default is used when a variable is unset, empty or holds no absolute path.
 */
#include "platform/xdgfolders.h"

#include <QDir>

namespace platform {

namespace {

QString absoluteOrEmpty(const QString& path) {
    return QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : QString();
}

QString homeFolder(const char* variable, const QString& fallbackBelowHome) {
    const QString set = absoluteOrEmpty(qEnvironmentVariable(variable));
    // A relative value such as "config" counts as unset and gives the home folder plus the
    // fallback.
    return set.isEmpty() ? QDir::homePath() + fallbackBelowHome : set;
}

QStringList folderList(const char* variable, const QStringList& fallback) {
    QStringList folders;
    // Relative entries are dropped one by one; for example "data:/opt/share/" gives
    // ["/opt/share"], and a list left empty falls back to the defaults.
    for (const QString& folder : qEnvironmentVariable(variable).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString absolute = absoluteOrEmpty(folder);
        if (!absolute.isEmpty())
            folders << absolute;
    }
    return folders.isEmpty() ? fallback : folders;
}

} // namespace

QString xdgConfigHome() {
    return homeFolder("XDG_CONFIG_HOME", QStringLiteral("/.config"));
}

QString xdgDataHome() {
    return homeFolder("XDG_DATA_HOME", QStringLiteral("/.local/share"));
}

QStringList xdgConfigDirs() {
    return folderList("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")});
}

QStringList xdgDataDirs() {
    return folderList("XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
}

} // namespace platform
