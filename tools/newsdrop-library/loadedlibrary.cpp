/*
 * Loads a library folder into the model and provides the argument and output helpers that the
 * subcommands share. Read-only access marks the storage read-only and skips creating folders.
 * takeStandardOutput keeps a duplicate of the real standard output in the given file, then points
 * descriptor 1 at standard error.
 */
#include "loadedlibrary.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <unistd.h>

#include "model/libraryhelper.h"

LoadedLibrary::LoadedLibrary(const QString& folder, Access access)
    : storage(folder), savedArticlesManager(folder) {
    storage.setReadOnly(access == Access::readOnly);
    if (access == Access::readWrite)
        model::createLibraryFolders(folder);
    storage.load(feedsManager);
    savedArticlesManager.load();
}

bool takeStandardOutput(QFile& json) {
    // Flushed first, so text already buffered still reaches the real standard output before the
    // descriptor is redirected.
    std::fflush(stdout);
    if (!json.open(::dup(STDOUT_FILENO), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) ||
        ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::perror("newsdrop-library");
        return false;
    }
    return true;
}

std::optional<QString> libraryFolderArgument(const QStringList& arguments, const char* usage) {
    if (arguments.size() != 1) {
        std::fputs(usage, stderr);
        return std::nullopt;
    }
    const QString folder = QDir(arguments.first()).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        std::fprintf(stderr, "newsdrop-library: %s is no folder\n", qPrintable(folder));
        return std::nullopt;
    }
    return folder;
}
