/*
 * Reads OPML files through the program's asynchronous reader, can merge the result into a library
 * folder and save it, and prints the imported tree as JSON. runImportOPML first separates the
 * --replace flag, an optional leading folder and the file paths, and checks that each path is a
 * file. It then locks the folder, captures standard output and loads the library. After that it
 * waits in a local event loop until the reader's callback arrives. The tree is printed only when
 * every file was read to its end and, with a folder, the import and the save both succeeded;
 * otherwise it exits 1 and prints no tree.
 */
#include "importopmlcommand.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <cstdio>
#include <optional>

#include "loadedlibrary.h"
#include "model/feedgroup.h"
#include "model/feeditem.h"
#include "model/feedsopmlreader.h"
#include "model/feedurl.h"

namespace {

// Uses the kind tag with static casts; every object has a name, groups recurse into their
// children, and subscriptions add their address and update rate.
QJsonArray treeJson(const std::vector<FeedPtr>& feeds) {
    QJsonArray array;
    for (const FeedPtr& feed : feeds) {
        QJsonObject object;
        object.insert(QStringLiteral("name"), feed->name());
        switch (feed->kind()) {
        case Feed::Kind::group:
            object.insert(QStringLiteral("kind"), QStringLiteral("group"));
            object.insert(QStringLiteral("children"), treeJson(static_cast<const FeedGroup&>(*feed).feeds()));
            break;
        case Feed::Kind::item: {
            const auto& item = static_cast<const FeedItem&>(*feed);
            object.insert(QStringLiteral("kind"), QStringLiteral("item"));
            object.insert(QStringLiteral("url"), model::canonicalUrlText(item.vellumSession().url()));
            object.insert(QStringLiteral("updateRate"), item.updateRate());
            break;
        }
        case Feed::Kind::separator:
            object.insert(QStringLiteral("kind"), QStringLiteral("separator"));
            break;
        }
        array.append(object);
    }
    return array;
}

} // namespace

int runImportOPML(const QStringList& arguments) {
    QStringList files = arguments;
    const bool replace = files.removeAll(QStringLiteral("--replace")) > 0;
    std::optional<QString> folder;
    // The first argument counts as the folder only when it names an existing directory; otherwise
    // every argument is treated as an OPML file.
    if (!files.isEmpty() && QFileInfo(files.first()).isDir())
        folder = libraryFolderArgument({files.takeFirst()}, "");
    // --replace without a library folder is a usage error, since there is nothing to replace.
    if (files.isEmpty() || (replace && !folder)) {
        std::fputs("usage: newsdrop-library import-opml [DIR] FILE... [--replace]\n", stderr);
        return 2;
    }
    QList<QUrl> urls;
    for (const QString& path : files) {
        // The reader skips what it cannot open; a mistyped name (or a library folder
        // not made yet) must not pass for an empty import.
        if (!QFileInfo(path).isFile()) {
            std::fprintf(stderr, "newsdrop-library: %s is no file\n",
                         qPrintable(QFileInfo(path).absoluteFilePath()));
            return 1;
        }
        urls.append(QUrl::fromLocalFile(path));
    }

    // Held from before the library is read until it is written, so no other writer's
    // changes fall between.
    std::optional<platform::FolderLock> lock;
    if (folder) {
        lock = lockForWriting(*folder);
        if (!lock)
            return 1;
    }
    QFile json;
    if (!takeStandardOutput(json))
        return 1;
    std::optional<LoadedLibrary> library;
    // Loaded only after the lock is held, with the default access that writes.
    if (folder)
        library.emplace(*folder);

    QEventLoop loop;
    std::vector<FeedPtr> imported;
    QStringList failures;
    FeedsOPMLReader::create()->read(urls, [&](const std::vector<FeedPtr>& feeds, const QStringList& failed) {
        imported = feeds;
        failures = failed;
        loop.quit();
    });
    // Blocks until the reader's callback quits the loop; a reader that never calls back would hang
    // here.
    loop.exec();
    // One unreadable file abandons the whole import, even when the other files were read.
    if (!failures.isEmpty()) {
        std::fprintf(stderr, "newsdrop-library: nothing imported, %s: %s\n",
                     library ? "the library was left as it was" : "a file could not be read to its end",
                     qPrintable(failures.join(QStringLiteral("; "))));
        return 1;
    }
    if (library) {
        if (!library->feedsManager.importFeeds(imported, replace)) {
            std::fputs("newsdrop-library: nothing imported, the library was left as it was\n", stderr);
            return 1;
        }
        // Printed as if imported, a tree that is not on disk would mislead.
        if (!library->storage.save(library->feedsManager)) {
            std::fputs("newsdrop-library: the import could not be saved\n", stderr);
            return 1;
        }
    }
    // Prints only the imported feeds, not the library's whole tree after the merge.
    json.write(QJsonDocument(treeJson(imported)).toJson(QJsonDocument::Indented));
    return 0;
}
