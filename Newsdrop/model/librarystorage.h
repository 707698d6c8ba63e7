#pragma once

#include <QString>
#include <vector>

#include "model/feed.h"
#include "model/feedgroup.h"
#include "model/feeditem.h"
#include "model/feedsession.h"
#include "platform/archive/plistvalue.h"

class FeedsManager;

// Reads and writes what FeedsManager keeps in the library folder: the library file
// "Feeds.newsdrop" (a keyed archive of the tree), the one-time import of the legacy
// library, and per subscription its last feed text ("Data"), its read states
// ("Caches") and its icon ("Images"), each file named by the subscription's uuid.
// Failures are printed and the caller carries on with what it has. Main thread only.
class LibraryStorage {
  public:
    // `sessionFactory` makes the sessions of loaded subscriptions (none: real ones).
    explicit LibraryStorage(QString libraryFolder, FeedSessionFactory sessionFactory = {});

    [[nodiscard]] const QString& libraryFolder() const { return m_libraryFolder; }
    // A read-only storage loads without changing the folder: no leftover is removed and
    // a legacy library is read but neither written as the library file nor moved.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // Appends the library to the manager's feeds: from the legacy file when it yields
    // entries (it is then written as "Feeds.newsdrop" and moved aside), else from
    // "Feeds.newsdrop"; then gives the subscriptions their delegate and their files.
    // Temporary files that a killed save left in the folder are removed first. A library
    // file that was read only in part counts as unreadable: what was read is used, and
    // the file is kept aside before the first write.
    void load(FeedsManager& manager);
    // Writes "Feeds.newsdrop" and the per-subscription files. A library file that
    // could not be read at load is first kept aside under a backup name; until that
    // has happened, or when nothing was ever loaded, an empty library writes nothing.
    void save(FeedsManager& manager);

    void loadItemFiles(const std::vector<FeedPtr>& feeds) const;
    void saveItemFiles(const std::vector<FeedPtr>& feeds) const;
    // Deletes the three files of `item`, or with none every visible entry of the
    // three folders (the folders stay). Failures are ignored.
    void removeItemFiles(const FeedItemPtr& item) const;

    // Appends the entries of a legacy library array to `group`, recursively.
    void importLegacyFeeds(const FeedGroupPtr& group, const platform::PlistArray& array) const;
    // Moves the legacy file to "Old Feeds Library.newsdrop" in `folder`, or to the
    // first free numbered name when that exists. A failure is printed.
    bool moveLegacyLibrary(const QString& legacyPath, const QString& folder) const;

  private:
    // What the last load found at "Feeds.newsdrop".
    enum class FileState { notLoaded, loaded, unreadable };

    [[nodiscard]] QString path(const QString& name) const;
    [[nodiscard]] QString itemFilePath(const QString& folder, const FeedItem& item) const;
    bool loadLegacyLibrary(FeedsManager& manager);
    void loadLibraryFile(FeedsManager& manager);
    bool writeLibraryFile(const std::vector<FeedPtr>& feeds);
    void removeWriteLeftovers() const;

    QString m_libraryFolder;
    FeedSessionFactory m_sessionFactory;
    FileState m_fileState = FileState::notLoaded;
    bool m_readOnly = false;
};
