#include "loadedlibrary.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "model/libraryhelper.h"

LoadedLibrary::LoadedLibrary(const QString& folder) : storage(folder), savedArticlesManager(folder) {
    model::createLibraryFolders(folder);
    storage.load(feedsManager);
    savedArticlesManager.load();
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
