#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <optional>

#include "model/feedsmanager.h"
#include "model/librarystorage.h"
#include "model/savedarticlesmanager.h"
#include "platform/folderlock.h"

// A library folder loaded as a start loads it: folders created, the library (or the
// legacy library, which is then imported and moved) with its per-subscription files,
// and the saved articles. Read-only, it loads without creating, moving or removing
// anything. The model's messages go to standard output as usual.
struct LoadedLibrary {
    enum class Access { readWrite, readOnly };

    FeedsManager feedsManager;
    LibraryStorage storage;
    SavedArticlesManager savedArticlesManager;

    explicit LoadedLibrary(const QString& folder, Access access = Access::readWrite);

    // Gives every subscription the articles of its stored feed text, as a start does
    // when a fetch fails: the texts are parsed on the parsing queue and nothing is
    // fetched, icons included. Returns once every text was read or refused; needs a
    // Qt application object.
    void parseStoredFeedTexts();
};

// The first entry named `name` in walk order (a group is visited before its members);
// none when there is no such entry.
[[nodiscard]] FeedPtr feedNamed(const std::vector<FeedPtr>& feeds, const QString& name);

// Keeps standard output for a command's JSON alone: from here on the model's printed
// lines go to standard error, and `json` writes to the original standard output. False,
// with the reason printed, when that failed.
[[nodiscard]] bool takeStandardOutput(QFile& json);

// The one folder argument as an absolute path; prints `usage` or the problem and
// gives none when it is missing or no folder.
[[nodiscard]] std::optional<QString> libraryFolderArgument(const QStringList& arguments, const char* usage);

// For a command that writes the library folder: its lock, held until the command ends.
// None, with who holds it printed, when another process (the program, another command)
// does; a folder that cannot be locked at all is printed and written anyway.
[[nodiscard]] std::optional<platform::FolderLock> lockForWriting(const QString& folder);
