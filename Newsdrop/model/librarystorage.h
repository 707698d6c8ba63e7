#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "model/feed.h"
#include "model/feedgroup.h"
#include "model/feeditem.h"
#include "model/feedsession.h"
#include "model/itemfilesread.h"
#include "platform/archive/plistvalue.h"
#include "platform/status.h"

class FeedsManager;
class LibraryTreeCopy;

// Reads and writes what FeedsManager keeps in the library folder: the library file
// "Feeds.newsdrop" (a keyed archive of the tree), the one-time import of the legacy
// library, and per subscription its last feed text ("Data"), its read states
// ("Caches") and its icon ("Images"), each file named by the subscription's uuid.
// Failures are printed and the caller carries on with what it has. A save writes only
// the files whose content differs from what the last load or save left on disk; what
// could not be written stays pending for the next save. Main thread only, but for
// SaveJob::run().
class LibraryStorage {
  public:
    class SaveJob;
    // When load() reads the per-subscription files: before it returns, or on pool
    // threads, handed to the subscriptions as they are read, a batch per turn of the main
    // queue. Until its files are in, a subscription is neither fetched (a fetch asked for
    // waits for them) nor saved, so what is on disk is never written over with less.
    enum class ItemFilesLoad { now, inBackground };

    // `sessionFactory` makes the sessions of loaded subscriptions (none: real ones).
    explicit LibraryStorage(QString libraryFolder, FeedSessionFactory sessionFactory = {});
    ~LibraryStorage();
    LibraryStorage(const LibraryStorage&) = delete;
    LibraryStorage& operator=(const LibraryStorage&) = delete;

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
    void load(FeedsManager& manager, ItemFilesLoad itemFiles = ItemFilesLoad::now);
    // Writes "Feeds.newsdrop" and the per-subscription files that changed. A library
    // file that could not be read at load is first kept aside under a backup name;
    // until that has happened, or when nothing was ever loaded, an empty library writes
    // nothing. A failure comes back (each is printed); what was not written is written
    // by the next save.
    platform::Status save(FeedsManager& manager);

    // A save in three steps, for saves off the main thread: prepareSave() takes what is
    // to be written (main thread), SaveJob::run() encodes, compares and writes (any
    // thread), finishSave() records the outcome and prints failures (main thread). One
    // job at a time: the next is prepared only after the last one finished.
    [[nodiscard]] std::shared_ptr<SaveJob> prepareSave(FeedsManager& manager);
    // The same for the changed files of the subscriptions among `feeds`, not the tree.
    [[nodiscard]] std::shared_ptr<SaveJob> prepareItemFilesSave(const std::vector<FeedPtr>& feeds);
    platform::Status finishSave(SaveJob& job);

    // A damaged read-state or feed-text file gives what can be read of it and is kept
    // aside (one printed line) before anything is written over it.
    void loadItemFiles(const std::vector<FeedPtr>& feeds);
    void loadItemFilesInBackground(const std::vector<FeedPtr>& feeds);
    // True while files read in the background wait to be handed over.
    [[nodiscard]] bool isLoadingItemFiles() const;
    platform::Status saveItemFiles(const std::vector<FeedPtr>& feeds);
    // Deletes the three files of `item`, or with none every visible entry of the
    // three folders (the folders stay). Failures are ignored.
    void removeItemFiles(const FeedItemPtr& item);

    // Appends the entries of a legacy library array to `group`, recursively.
    void importLegacyFeeds(const FeedGroupPtr& group, const platform::PlistArray& array) const;
    // Moves the legacy file to "Old Feeds Library.newsdrop" in `folder`, or to the
    // first free numbered name when that exists. A failure is printed.
    bool moveLegacyLibrary(const QString& legacyPath, const QString& folder) const;

  private:
    // What the last load found at "Feeds.newsdrop".
    enum class FileState { notLoaded, loaded, unreadable };

    using Fingerprint = itemfiles::Fingerprint;
    struct BackgroundLoad;
    // What the files of one subscription hold, and the subscription's stored revision
    // when they were last found up to date.
    struct StoredItem {
        std::weak_ptr<FeedItem> item;
        std::optional<quint64> revision;
        Fingerprint data;
        Fingerprint validators;
        Fingerprint cache;
        Fingerprint image;
        Fingerprint iconSearch;
        // Of the text's parsed form; unknown (size -1) when none there is the text's.
        Fingerprint parsed;
    };
    friend class SaveJob;

    [[nodiscard]] QString path(const QString& name) const;
    [[nodiscard]] QString itemFilePath(const QString& folder, const FeedItem& item) const;
    bool loadLegacyLibrary(FeedsManager& manager);
    void loadLibraryFile(FeedsManager& manager);
    bool writeLibraryFile(const std::vector<FeedPtr>& feeds);
    void removeWriteLeftovers() const;
    void addItemFiles(SaveJob& job, const std::vector<FeedPtr>& feeds);
    [[nodiscard]] itemfiles::Paths itemFilePaths(const FeedItem& item) const;
    void applyItemFiles(const FeedItemPtr& item, itemfiles::Read read);
    // Keeps a damaged per-subscription file aside; when that fails it is never written over.
    void keepItemFileAside(const QString& filePath, const QString& what);

    QString m_libraryFolder;
    FeedSessionFactory m_sessionFactory;
    FileState m_fileState = FileState::notLoaded;
    bool m_readOnly = false;
    Fingerprint m_libraryFingerprint;
    // What the tree held when its archive was last written or found on disk: a save
    // whose tree holds the same skips the archive; empty when unknown.
    QString m_writtenTreeFields;
    QHash<QString, StoredItem> m_storedItems;
    QSet<QString> m_keptPaths;
    std::shared_ptr<BackgroundLoad> m_backgroundLoad;
};

// The files one save writes, taken from the model on the main thread; run() may run on
// any thread and touches nothing but the job and the files.
class LibraryStorage::SaveJob {
  public:
    enum class File { data, validators, cache, image, iconSearch, parsed };

    void run();

  private:
    friend class LibraryStorage;
    struct ItemFiles {
        QString uuid;
        std::weak_ptr<FeedItem> item;
        quint64 revision = 0;
        // The held text, empty when there is none or only its file has it.
        QByteArray data;
        quint64 dataRevision = 0;
        // Set when only a file has the text.
        std::optional<StoredFeedText::File> dataFile;
        // A copy of the session's feed, the parse of the text, when its parsed form may
        // need writing.
        VellumFeedPtr parsedFeed;
        bool hadParsedFeed = false;
        VellumValidators validators;
        std::optional<ArticleStateStore::StateCache> cache;
        std::optional<QByteArray> image;
        // Set without an icon, when the site last answered without one.
        std::optional<QDateTime> iconSearched;
        StoredItem known;
        // Filled by run(): the new fingerprints, and what failed.
        StoredItem written;
        QStringList errors;
    };
    static Fingerprint& writtenFingerprint(StoredItem& written, File file);

    QString m_folder;
    // The library file: kept aside first when it was unreadable, then written when
    // its bytes differ from `m_knownLibrary`.
    bool m_keepLibraryAside = false;
    std::optional<QByteArray> m_libraryBytes;
    Fingerprint m_knownLibrary;
    // The tree to write, unless its fields are those last written (empty: unknown).
    std::shared_ptr<const LibraryTreeCopy> m_tree;
    QString m_writtenTreeFields;
    QString m_treeFields;
    std::vector<ItemFiles> m_items;
    QSet<QString> m_keptPaths;

    // Outcome.
    bool m_libraryKeptAside = false;
    bool m_libraryKeepAsideFailed = false;
    std::optional<QString> m_libraryError;
    Fingerprint m_writtenLibrary;
    bool m_ran = false;
};
