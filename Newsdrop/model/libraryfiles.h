#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "platform/status.h"

// Names in the library folder and the file operations its managers share.
namespace libraryfiles {

inline const QString folderName = QStringLiteral("Newsdrop");
inline const QString cachesFolder = QStringLiteral("Caches");
inline const QString imagesFolder = QStringLiteral("Images");
inline const QString dataFolder = QStringLiteral("Data");
inline const QString libraryFile = QStringLiteral("Feeds.newsdrop");
inline const QString legacyLibraryFile = QStringLiteral("Feeds Library.newsdrop");
inline const QString oldLegacyLibraryFile = QStringLiteral("Old Feeds Library.newsdrop");
inline const QString savedArticlesFile = QStringLiteral("Saved Articles.newsdrop");

// The whole file, or the error's description ("No such file or directory" and the like).
// A file over `maxBytes` is not read, nor anything but a plain file (a pipe in its place
// would block the reader).
struct ReadResult {
    std::optional<QByteArray> bytes;
    QString error;
    // Nothing at the path: callers need not ask first whether it exists.
    bool isMissing = false;
    // The file's time of last change, in milliseconds since the epoch, when it was opened.
    qint64 modifiedMs = 0;
};
[[nodiscard]] ReadResult readWholeFile(const QString& path, qint64 maxBytes = -1);

// `path` when nothing is there, else the first free "<base> <n><suffix>" from 2 on, in
// the same folder ("Old Feeds Library 2.newsdrop").
[[nodiscard]] QString freePath(const QString& path);

// Renames a file that must not be overwritten to a free backup name next to it,
// labelled with why ("Feeds.newsdrop" to "Feeds.unreadable.newsdrop", then
// "Feeds.unreadable 2.newsdrop", ...), and prints a line naming the backup ("Kept
// unreadable library as ..."). False, with a printed reason, when the rename failed.
bool keepAside(const QString& path, const QString& label, const QString& what);

} // namespace libraryfiles
