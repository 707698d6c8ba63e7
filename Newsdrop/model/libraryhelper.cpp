/*
 * Finds the library folder from the environment and creates it with its subfolders.
 * libraryFolderURL ends the process when there is no usable absolute home; creation failures are
 * only printed.
 */
#include "model/libraryhelper.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "model/libraryfiles.h"
#include "platform/console.h"

std::optional<QString> model::findLibraryFolder() {
    // A relative $XDG_DATA_HOME is invalid by the XDG rules and falls back to $HOME;
    // without an absolute home a relative folder would land wherever the program runs.
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome)) {
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty() || !QDir::isAbsolutePath(home))
            return std::nullopt;
        // An unset or relative $XDG_DATA_HOME falls back to "$HOME/.local/share".
        dataHome = home + QStringLiteral("/.local/share");
    }
    // cleanPath removes doubled slashes: "/data/" gives "/data/Newsdrop".
    return QDir::cleanPath(dataHome + QLatin1Char('/') + libraryfiles::folderName);
}

QString model::libraryFolderURL() {
    if (auto folder = model::findLibraryFolder())
        return *folder;
    std::fputs("Could not find Application Support folder for current user!\n", stderr);
    std::fflush(stderr);
    // Exits here rather than return a path the library could not use.
    std::exit(EXIT_FAILURE);
}

void model::createLibraryFolders() {
    model::createLibraryFolders(model::libraryFolderURL());
}

void model::createLibraryFolders(const QString& libraryFolder) {
    model::createFolderIfNeeded(libraryFolder);
    for (const QString& subfolder :
         {libraryfiles::cachesFolder, libraryfiles::imagesFolder, libraryfiles::dataFolder})
        model::createFolderIfNeeded(libraryFolder + QLatin1Char('/') + subfolder);
}

void model::createFolderIfNeeded(const QString& path) {
    // A dangling symlink also counts as present, so nothing is created through it.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path.toStdString()), error);
    if (error) {
        platform::printLine(QStringLiteral("Could not create directory ") + QFileInfo(path).fileName() +
                            QStringLiteral(", error: ") + QString::fromStdString(error.message()));
    }
}
