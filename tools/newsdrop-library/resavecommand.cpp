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
    const bool saved = library.storage.save(library.feedsManager).ok();
    // What could not be written was printed; the status tells the caller.
    return library.savedArticlesManager.save().ok() && saved ? 0 : 1;
}
