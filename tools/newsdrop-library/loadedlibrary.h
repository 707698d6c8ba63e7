#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "model/feedsmanager.h"
#include "model/librarystorage.h"
#include "model/savedarticlesmanager.h"

// A library folder loaded as a start loads it: folders created, the library (or the
// legacy library, which is then imported and moved) with its per-subscription files,
// and the saved articles. The model's messages go to standard output as usual.
struct LoadedLibrary {
    FeedsManager feedsManager;
    LibraryStorage storage;
    SavedArticlesManager savedArticlesManager;

    explicit LoadedLibrary(const QString& folder);
};

// The one folder argument as an absolute path; prints `usage` or the problem and
// gives none when it is missing or no folder.
[[nodiscard]] std::optional<QString> libraryFolderArgument(const QStringList& arguments, const char* usage);
