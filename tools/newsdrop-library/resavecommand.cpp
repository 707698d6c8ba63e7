#include "resavecommand.h"

#include "loadedlibrary.h"

int runResave(const QStringList& arguments) {
    const auto folder = libraryFolderArgument(arguments, "usage: newsdrop-library resave DIR\n");
    if (!folder)
        return 2;
    const auto lock = lockForWriting(*folder);
    if (!lock)
        return 1;
    LoadedLibrary library(*folder);
    library.storage.save(library.feedsManager);
    library.savedArticlesManager.save();
    return 0;
}
