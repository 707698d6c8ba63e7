/*
 * Exports the feed tree of a library folder, loaded read-only, to an OPML file, with groups kept
 * unless --flat is given. Exits 2 on wrong arguments and 1 when the writer fails.
 */
#include "exportopmlcommand.h"

#include <QDir>
#include <QUrl>
#include <cstdio>

#include "loadedlibrary.h"
#include "model/feedsopmlwriter.h"

int runExportOPML(const QStringList& arguments) {
    constexpr const char* usage = "usage: newsdrop-library export-opml DIR OUT [--flat]\n";
    QStringList rest = arguments;
    // Any number of --flat flags, at any position, are all removed and switch to the flat list.
    const bool keepGroups = !rest.removeAll(QStringLiteral("--flat"));
    if (rest.size() != 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    // OUT is the last argument left and is made absolute against the current folder; the one that
    // remains must be the library folder.
    const QString out = QDir(rest.takeLast()).absolutePath();
    const auto folder = libraryFolderArgument(rest, usage);
    if (!folder)
        return 2;
    LoadedLibrary library(*folder, LoadedLibrary::Access::readOnly);
    return FeedsOPMLWriter().writeFeeds(library.feedsManager.feeds(), QUrl::fromLocalFile(out), keepGroups)
               ? 0
               : 1;
}
