/*
 * Gives library tests fixture paths, whole-file reads and writes, a temporary library folder laid
 * out by the model's own folder creator, and a one-line rendering of a feed tree. Reading a file
 * that will not open gives an empty array, and a failed write is silent, so callers detect trouble
 * by comparing bytes.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "fakefeedsession.h"
#include "model/feedgroup.h"
#include "model/feeditem.h"
#include "model/libraryhelper.h"

inline QString fixturePath(const QString& name) {
    // The data folder is a string literal pasted next to the subfolder literal at compile time,
    // and the name is appended after it.
    return QStringLiteral(NEWSDROP_TEST_DATA_DIR "/model/library/") + name;
}

inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// A library folder with its subfolders in a temporary folder.
struct TemporaryLibrary {
    QTemporaryDir root;
    // This works only because root is declared first: members initialize in declaration order, so
    // root's path exists when this runs.
    QString folder = root.path() + QStringLiteral("/Newsdrop");

    TemporaryLibrary() { model::createLibraryFolders(folder); }
    [[nodiscard]] QString path(const QString& name) const { return folder + QLatin1Char('/') + name; }
    [[nodiscard]] QStringList entries(const QString& subfolder = {}) const {
        return QDir(subfolder.isEmpty() ? folder : path(subfolder))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

// The tree in one line: items as "name|rate|user", separators as "---", groups as
// "[name: children]".
inline QString describeFeeds(const std::vector<FeedPtr>& feeds) {
    QStringList parts;
    for (const auto& feed : feeds) {
        // Groups are tested first, and anything that is neither a group nor an item prints as a
        // separator.
        if (const auto group = std::dynamic_pointer_cast<FeedGroup>(feed)) {
            parts << QStringLiteral("[%1: %2]").arg(group->name(), describeFeeds(group->feeds()));
        } else if (const auto item = std::dynamic_pointer_cast<FeedItem>(feed)) {
            parts
                << QStringLiteral("%1|%2|%3").arg(item->name()).arg(item->updateRate()).arg(item->username());
        } else {
            parts << QStringLiteral("---");
        }
    }
    return parts.join(QStringLiteral(", "));
}
