#include "model/librarystorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <dirent.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>

#include "model/feedarchiving.h"
#include "model/feedseparator.h"
#include "model/feedsmanager.h"
#include "model/feedurl.h"
#include "model/libraryfiles.h"
#include "model/librarytreecopy.h"
#include "model/parsedfeedfile.h"
#include "model/statecachefile.h"
#include "model/iconsearchfile.h"
#include "model/validatorsfile.h"
#include "model/uuidtext.h"
#include "platform/archive/keyedarchiveclasses.h"
#include "platform/archive/keyedarchivelayout.h"
#include "platform/archive/keyedarchiver.h"
#include "platform/archive/keyedunarchiver.h"
#include "platform/archive/plistreader.h"
#include "platform/atomicfile.h"
#include "platform/console.h"
#include "platform/mainqueue.h"
#include "platform/serialqueue.h"

namespace {

using platform::PlistValue;

const QString savedRootName = QStringLiteral("__SAVED_FEED_GROUP__");
const QString legacyRootName = QStringLiteral("__LEGACY_FEED_GROUP__");

const PlistValue* legacyField(const PlistValue& element, const char* key, PlistValue::Type type) {
    const PlistValue* value = element.find(QString::fromLatin1(key));
    return value && value->type() == type ? value : nullptr;
}

// A number's integer value; none for anything else, and for a real that has none.
std::optional<qint64> legacyUpdateRate(const PlistValue& rate) {
    if (rate.type() == PlistValue::Type::Integer)
        return rate.toInteger();
    if (rate.type() != PlistValue::Type::Real)
        return std::nullopt;
    const double value = std::trunc(rate.toReal());
    constexpr double limit = 9.2e18;
    if (!std::isfinite(value) || value > limit || value < -limit)
        return std::nullopt;
    return static_cast<qint64>(value);
}

// Small enough that handing a batch over is a short turn of the main queue.
constexpr size_t itemFilesPerBatch = 16;
// More readers take the cores that the network threads need once the reads are fast.
constexpr int maximumItemFileReaders = 2;

QStringList libraryRootClasses() {
    return {feedarchive::feedClass,
            feedarchive::groupClass,
            feedarchive::itemClass,
            feedarchive::separatorClass,
            platform::keyedarchive::mutableArrayClass,
            platform::keyedarchive::arrayClass};
}

void appendChild(const FeedGroupPtr& group, const FeedPtr& feed) {
    group->insertChild(feed, static_cast<qint64>(group->feeds().size()));
}

// The names in `folder` that hold a dot. A listing through QDir makes a QFileInfo of
// every entry: thousands of subscriptions' own files, in the start turn.
QStringList dottedNames(const QString& folder) {
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strchr(entry->d_name, '.') && std::strcmp(entry->d_name, ".") != 0 &&
            std::strcmp(entry->d_name, "..") != 0)
            names.push_back(QFile::decodeName(entry->d_name));
    }
    ::closedir(dir);
    return names;
}

QString itemFilePathIn(const QString& libraryFolder, const QString& folder, const QUuid& uuid) {
    // Only the parsed uuid names a file, so no stored text can point a write elsewhere.
    return libraryFolder + QLatin1Char('/') + folder + QLatin1Char('/') + model::uuidText(uuid);
}

itemfiles::Paths itemFilePathsIn(const QString& libraryFolder, const QUuid& uuid) {
    return {itemFilePathIn(libraryFolder, libraryfiles::dataFolder, uuid),
            itemFilePathIn(libraryFolder, libraryfiles::cachesFolder, uuid),
            itemFilePathIn(libraryFolder, libraryfiles::imagesFolder, uuid)};
}

// The files kept beside a subscription's own, in its folder, named after it.
struct CompanionFile {
    LibraryStorage::SaveJob::File file;
    const QString& folder;
    const QString& suffix;
};
const std::array<CompanionFile, 3> companionFiles{{
    {LibraryStorage::SaveJob::File::validators, libraryfiles::dataFolder, validatorsfile::suffix},
    {LibraryStorage::SaveJob::File::parsed, libraryfiles::dataFolder, parsedfeedfile::suffix},
    {LibraryStorage::SaveJob::File::iconSearch, libraryfiles::imagesFolder, iconsearchfile::suffix},
}};

QString companionSuffix(LibraryStorage::SaveJob::File file) {
    for (const CompanionFile& companion : companionFiles) {
        if (companion.file == file)
            return companion.suffix;
    }
    return {};
}

} // namespace

// Files read on pool threads for subscriptions on the main thread. The readers touch
// `stopped`, `nextToRead` and what `mutex` guards alone; the rest is the main thread's.
struct LibraryStorage::BackgroundLoad {
    std::atomic<bool> stopped = false;
    // The next subscription a reader takes.
    std::atomic<size_t> nextToRead = 0;
    LibraryStorage* storage = nullptr;
    std::vector<std::weak_ptr<FeedItem>> items;
    size_t handedOver = 0;
    // What the readers read, by subscription, and the main thread has yet to take, and
    // whether a turn to take it is posted: one at a time, so that timers and input run
    // between the turns however far the reads run ahead.
    std::mutex mutex;
    std::deque<std::pair<size_t, itemfiles::Read>> ready;
    bool isTurnPosted = false;

    // On the main thread: applies one batch and posts the next turn while more wait.
    void handOverBatch(const std::shared_ptr<BackgroundLoad>& self);
};

void LibraryStorage::BackgroundLoad::handOverBatch(const std::shared_ptr<BackgroundLoad>& self) {
    std::vector<std::pair<size_t, itemfiles::Read>> batch;
    bool isMoreReady = false;
    {
        std::lock_guard lock(mutex);
        while (!ready.empty() && batch.size() < itemFilesPerBatch) {
            batch.push_back(std::move(ready.front()));
            ready.pop_front();
        }
        isMoreReady = !ready.empty();
        isTurnPosted = isMoreReady;
    }
    for (auto& [index, read] : batch) {
        ++handedOver;
        const auto item = items[index].lock();
        // Files removed meanwhile (or a storage gone) leave the subscription as it is.
        if (!storage || !item || !item->areStoredFilesPending())
            continue;
        storage->applyItemFiles(item, std::move(read));
        item->setStoredFilesPending(false);
    }
    if (isMoreReady)
        platform::dispatchToMain([self] { self->handOverBatch(self); });
}

LibraryStorage::LibraryStorage(QString libraryFolder, FeedSessionFactory sessionFactory)
    : m_libraryFolder(std::move(libraryFolder)), m_sessionFactory(std::move(sessionFactory)) {}

LibraryStorage::~LibraryStorage() {
    // Files still on their way stay as they are on disk, and so do their subscriptions.
    if (m_backgroundLoad) {
        m_backgroundLoad->stopped = true;
        m_backgroundLoad->storage = nullptr;
    }
}

QString LibraryStorage::path(const QString& name) const {
    return m_libraryFolder + QLatin1Char('/') + name;
}

QString LibraryStorage::itemFilePath(const QString& folder, const FeedItem& item) const {
    return itemFilePathIn(m_libraryFolder, folder, item.uuid());
}

void LibraryStorage::load(FeedsManager& manager, ItemFilesLoad itemFiles) {
    platform::assertMainThread();
    if (!m_readOnly)
        removeWriteLeftovers();
    m_writtenTreeFields.clear();
    if (!loadLegacyLibrary(manager))
        loadLibraryFile(manager);
    manager.assignDelegates(manager.feeds());
    if (itemFiles == ItemFilesLoad::inBackground)
        loadItemFilesInBackground(manager.feeds());
    else
        loadItemFiles(manager.feeds());
}

bool LibraryStorage::loadLegacyLibrary(FeedsManager& manager) {
    const QString legacyPath = path(libraryfiles::legacyLibraryFile);
    const auto bytes = libraryfiles::readWholeFile(legacyPath);
    if (bytes.isMissing)
        return false;
    auto group = std::make_shared<FeedGroup>(legacyRootName);
    if (bytes.bytes) {
        const auto value = platform::readPropertyList(*bytes.bytes);
        if (value && value.value().type() == PlistValue::Type::Array)
            importLegacyFeeds(group, value.value().toArray());
    }
    if (group->feeds().empty()) {
        // Nothing to import: the library file, if any, still holds the user's library.
        if (!m_readOnly)
            moveLegacyLibrary(legacyPath, m_libraryFolder);
        return false;
    }
    manager.appendFeeds(group->feeds());
    m_fileState = FileState::loaded;
    if (m_readOnly)
        return true;
    // The import replaces a library file that is there already; it is kept, not lost.
    const QString libraryPath = path(libraryfiles::libraryFile);
    if (QFileInfo::exists(libraryPath) &&
        !libraryfiles::keepAside(libraryPath, QStringLiteral("replaced"), QStringLiteral("library")))
        return true;
    // The imported library must be on disk before its only other copy moves away;
    // when it cannot be written the legacy file stays and is imported again next time.
    if (writeLibraryFile(manager.feeds()))
        moveLegacyLibrary(legacyPath, m_libraryFolder);
    return true;
}

void LibraryStorage::loadLibraryFile(FeedsManager& manager) {
    const QString libraryPath = path(libraryfiles::libraryFile);
    const auto bytes = libraryfiles::readWholeFile(libraryPath, platform::PlistLimits{}.maxBytes);
    if (!bytes.bytes) {
        platform::printLine(QStringLiteral("Could not load library, error: ") + bytes.error);
        m_fileState = bytes.isMissing ? FileState::loaded : FileState::unreadable;
        return;
    }
    m_libraryFingerprint = Fingerprint::of(*bytes.bytes);
    m_writtenTreeFields.clear();
    platform::KeyedArchiveClasses classes;
    feedarchive::registerClasses(classes, m_sessionFactory);
    QStringList skipped;
    const auto root =
        platform::KeyedUnarchiver::unarchive(*bytes.bytes, classes, libraryRootClasses(), {}, &skipped);
    if (!root) {
        platform::printLine(QStringLiteral("Could not unarchive feeds, error: ") +
                            root.error().description());
        m_fileState = FileState::unreadable;
        return;
    }
    const auto group = root.value().objectAs<FeedGroup>();
    if (!group) {
        m_fileState = FileState::unreadable;
        return;
    }
    manager.appendFeeds(group->feeds());
    // What was read is used, but the file still holds what was not: it is kept aside
    // before the first write.
    for (const QString& what : skipped)
        platform::printLine(QStringLiteral("Could not read all of the library, skipped ") + what);
    m_fileState = skipped.isEmpty() ? FileState::loaded : FileState::unreadable;
}

platform::Status LibraryStorage::save(FeedsManager& manager) {
    const auto job = prepareSave(manager);
    job->run();
    return finishSave(*job);
}

std::shared_ptr<LibraryStorage::SaveJob> LibraryStorage::prepareSave(FeedsManager& manager) {
    platform::assertMainThread();
    auto job = std::make_shared<SaveJob>();
    job->m_folder = m_libraryFolder;
    const auto& feeds = manager.feeds();
    job->m_keepLibraryAside = m_fileState == FileState::unreadable;
    job->m_knownLibrary = m_libraryFingerprint;
    // An empty list is written only over a library that was read (the user emptied
    // it); after a failed or missing load it would only hide what was there.
    if (feeds.empty() && m_fileState != FileState::loaded)
        return job;
    // Only the copy is made here: comparing and archiving it is the job's, off the main
    // thread, where a large library's archive is no stall.
    job->m_tree = std::make_shared<const LibraryTreeCopy>(feeds);
    if (m_fileState == FileState::loaded)
        job->m_writtenTreeFields = m_writtenTreeFields;
    if (!feeds.empty())
        addItemFiles(*job, feeds);
    return job;
}

void LibraryStorage::addItemFiles(SaveJob& job, const std::vector<FeedPtr>& feeds) {
    job.m_keptPaths = m_keptPaths;
    for (const auto& item : FeedsManager::feedItems(feeds)) {
        // Its files on disk hold more than the subscription does until they are read.
        if (item->areStoredFilesPending())
            continue;
        const QString uuid = model::uuidText(item->uuid());
        const auto stored = m_storedItems.constFind(uuid);
        const bool sameItem = stored != m_storedItems.constEnd() && !stored->item.owner_before(item) &&
                              !item.owner_before(stored->item);
        if (sameItem && stored->revision == item->storedRevision())
            continue;
        SaveJob::ItemFiles files;
        files.uuid = uuid;
        files.item = item;
        files.revision = item->storedRevision();
        const StoredFeedText& text = item->storedText();
        files.data = text.held();
        files.dataRevision = text.revision();
        if (files.data.isEmpty() && text.file())
            files.dataFile = text.file();
        const bool hasParsedForm = stored != m_storedItems.constEnd() && stored->parsed.size >= 0;
        if (!files.data.isEmpty() || (files.dataFile && !hasParsedForm)) {
            // Only the lists are copied: the pool reads the entries, which stay as the
            // parse left them.
            const VellumFeedPtr feed = item->vellumSession().feed();
            if (feed && isParsedFeedKind(feed->kind()))
                files.parsedFeed = std::make_shared<VellumFeed>(*feed);
        }
        files.validators = item->validators();
        files.cache = item->articleStateCache();
        files.image = item->feedImageData();
        if (!files.image)
            files.iconSearched = item->feedImageDataLastDiscoveryDate();
        if (stored != m_storedItems.constEnd())
            files.known = *stored;
        job.m_items.push_back(std::move(files));
    }
}

LibraryStorage::Fingerprint& LibraryStorage::SaveJob::writtenFingerprint(StoredItem& written, File file) {
    switch (file) {
    case File::data:
        return written.data;
    case File::validators:
        return written.validators;
    case File::cache:
        return written.cache;
    case File::image:
        return written.image;
    case File::parsed:
        return written.parsed;
    case File::iconSearch:
        break;
    }
    return written.iconSearch;
}

void LibraryStorage::SaveJob::run() {
    m_ran = true;
    if (m_tree) {
        m_treeFields = m_tree->fields();
        // The same tree archives to the bytes already on disk; refreshes and read marks
        // change only the subscriptions' own files.
        if (m_writtenTreeFields.isEmpty() || m_treeFields != m_writtenTreeFields) {
            if (auto bytes = m_tree->archive(savedRootName))
                m_libraryBytes = std::move(bytes).value();
            else
                m_libraryError = QStringLiteral("Could not convert feed group to data, error: ") +
                                 bytes.error().description();
        }
    }
    const QString libraryPath = m_folder + QLatin1Char('/') + libraryfiles::libraryFile;
    bool mayWriteLibrary = true;
    if (m_keepLibraryAside && QFileInfo::exists(libraryPath)) {
        if (libraryfiles::keepAside(libraryPath, QStringLiteral("unreadable"), QStringLiteral("library"))) {
            m_libraryKeptAside = true;
            m_knownLibrary = {};
        } else {
            m_libraryKeepAsideFailed = true;
            mayWriteLibrary = false;
        }
    }
    if (m_libraryBytes && mayWriteLibrary) {
        const Fingerprint fingerprint = Fingerprint::of(*m_libraryBytes);
        // Bytes already on disk need no write.
        const platform::Status written = fingerprint == m_knownLibrary
                                             ? platform::Status()
                                             : platform::writeFileAtomically(libraryPath, *m_libraryBytes);
        if (written)
            m_writtenLibrary = fingerprint;
        else
            m_libraryError = QStringLiteral("Could not write Feeds Library, error: ") + written.error();
    }

    std::vector<platform::FileWrite> writes;
    struct Target {
        ItemFiles* item;
        File file;
        Fingerprint fingerprint;
    };
    std::vector<Target> targets;
    const auto itemPath = [this](const QString& folder, const QString& uuid) {
        return m_folder + QLatin1Char('/') + folder + QLatin1Char('/') + uuid;
    };
    const auto consider = [&](ItemFiles& item, File file, const QString& folder, QByteArray bytes,
                              const Fingerprint& known) {
        const QString path = itemPath(folder, item.uuid) + companionSuffix(file);
        const Fingerprint fingerprint = Fingerprint::of(bytes);
        Fingerprint& written = writtenFingerprint(item.written, file);
        if (fingerprint == known) {
            written = fingerprint;
            return;
        }
        // A damaged file that could not be kept aside is not written over.
        if (m_keptPaths.contains(path)) {
            item.errors.append(QStringLiteral("a damaged file is in the way"));
            return;
        }
        writes.push_back({path, std::move(bytes)});
        targets.push_back({&item, file, fingerprint});
    };
    // Written after the text in the same batch, so its file is never older than the
    // text's: a load trusts it only then.
    // `known`: none when the text is written now, since even the same bytes would then
    // be older than it.
    const auto considerParsedForm = [&](ItemFiles& item, const validatorsfile::TextStamp& text,
                                        const Fingerprint& known) {
        if (!item.parsedFeed || text.size <= 0)
            return;
        if (auto bytes = parsedfeedfile::encode(*item.parsedFeed, text))
            consider(item, File::parsed, libraryfiles::dataFolder, std::move(*bytes), known);
    };
    for (ItemFiles& item : m_items) {
        // Only a file has the text: in this folder it stays as it is, and so do the
        // validators written with it; a save into another folder copies it from there.
        const QString dataPath = itemPath(libraryfiles::dataFolder, item.uuid);
        bool leaveText = item.dataFile && item.dataFile->path == dataPath;
        QByteArray data = item.data;
        if (item.dataFile && !leaveText) {
            if (auto read = StoredFeedText::readFile(*item.dataFile)) {
                data = std::move(*read);
            } else {
                item.errors.append(QStringLiteral("the feed text could not be read back"));
                leaveText = true;
            }
        }
        if (leaveText) {
            item.written.data =
                item.dataFile->path == dataPath ? item.dataFile->fingerprint : item.known.data;
            item.written.validators = item.known.validators;
            item.written.parsed = item.known.parsed;
            // A text found at load without its parsed form gets one once it is parsed.
            if (item.parsedFeed && item.known.parsed.size < 0 && item.dataFile->path == dataPath) {
                if (auto text = StoredFeedText::readFile(*item.dataFile))
                    considerParsedForm(item, validatorsfile::TextStamp::of(*text), item.known.parsed);
            }
        } else {
            const size_t targetsBefore = targets.size();
            consider(item, File::data, libraryfiles::dataFolder, data, item.known.data);
            const bool isTextWritten = targets.size() > targetsBefore;
            // The validators and the parsed form both name the text by its CRC-32.
            const bool needsStamp = !data.isEmpty() && (!item.validators.isEmpty() || item.parsedFeed);
            const validatorsfile::TextStamp stamp =
                needsStamp ? validatorsfile::TextStamp::of(data) : validatorsfile::TextStamp();
            // Left out, an older file no longer matches the text and is not read.
            if (!item.validators.isEmpty() && !data.isEmpty())
                consider(item, File::validators, libraryfiles::dataFolder,
                         validatorsfile::encode(item.validators, stamp), item.known.validators);
            else
                item.written.validators = item.known.validators;
            considerParsedForm(item, stamp, isTextWritten ? Fingerprint() : item.known.parsed);
        }
        // Let go here: when the subscription has parsed since, this copy holds the last
        // references to the old articles, and the main thread would free them all at once.
        item.hadParsedFeed = item.parsedFeed != nullptr;
        item.parsedFeed.reset();
        if (item.cache) {
            if (auto bytes = statecachefile::encode(*item.cache))
                consider(item, File::cache, libraryfiles::cachesFolder, std::move(*bytes), item.known.cache);
            else
                item.errors.append(QStringLiteral("the read states could not be encoded"));
        }
        // Without an icon nothing is written, and an older icon file stays.
        if (item.image)
            consider(item, File::image, libraryfiles::imagesFolder, *item.image, item.known.image);
        else
            item.written.image = item.known.image;
        if (item.iconSearched)
            consider(item, File::iconSearch, libraryfiles::imagesFolder,
                     iconsearchfile::encode(*item.iconSearched), item.known.iconSearch);
        else
            item.written.iconSearch = item.known.iconSearch;
    }
    const auto results = platform::writeFilesAtomically(writes);
    for (size_t i = 0; i < results.size(); ++i) {
        Target& target = targets[i];
        if (!results[i]) {
            target.item->errors.append(results[i].error());
            continue;
        }
        writtenFingerprint(target.item->written, target.file) = target.fingerprint;
    }
    // A parsed form beside a text that failed to reach the disk describes another text.
    for (size_t i = 0; i < results.size(); ++i) {
        if (targets[i].file != File::data || results[i])
            continue;
        ItemFiles& item = *targets[i].item;
        if (item.written.parsed == item.known.parsed)
            continue;
        QFile::remove(itemPath(libraryfiles::dataFolder, item.uuid) + parsedfeedfile::suffix);
        item.written.parsed = {};
    }
}

platform::Status LibraryStorage::finishSave(SaveJob& job) {
    platform::assertMainThread();
    if (!job.m_ran)
        job.run();
    QStringList failures;
    if (job.m_libraryKeptAside) {
        m_fileState = FileState::notLoaded;
        m_libraryFingerprint = {};
        m_writtenTreeFields.clear();
    }
    if (job.m_libraryKeepAsideFailed)
        failures.append(QStringLiteral("the unreadable library could not be kept aside"));
    if (job.m_libraryError) {
        platform::printLine(*job.m_libraryError);
        failures.append(*job.m_libraryError);
    } else if (job.m_libraryBytes && !job.m_libraryKeepAsideFailed) {
        m_fileState = FileState::loaded;
        m_libraryFingerprint = job.m_writtenLibrary;
        m_writtenTreeFields = job.m_treeFields;
    }
    int failedItems = 0;
    QString firstError;
    for (SaveJob::ItemFiles& files : job.m_items) {
        StoredItem& stored = m_storedItems[files.uuid];
        stored.item = files.item;
        stored.data = files.written.data;
        stored.validators = files.written.validators;
        stored.cache = files.written.cache;
        stored.image = files.written.image;
        stored.iconSearch = files.written.iconSearch;
        stored.parsed = files.written.parsed;
        // A file that failed keeps its subscription pending: the next save tries again,
        // as it does for a text whose parse has not come yet to make its parsed form.
        if (files.errors.isEmpty()) {
            const bool awaitsParse = files.dataFile && !files.hadParsedFeed && files.written.parsed.size < 0;
            if (awaitsParse)
                stored.revision.reset();
            else
                stored.revision = files.revision;
            // Written, the text is read back from its file when needed.
            const auto item = files.item.lock();
            if (item && !files.data.isEmpty())
                item->noteStoredTextWritten(
                    files.dataRevision, {itemFilePath(libraryfiles::dataFolder, *item), files.written.data});
        } else {
            stored.revision.reset();
            if (failedItems++ == 0)
                firstError = files.errors.first();
        }
    }
    if (failedItems > 0) {
        const QString message = QStringLiteral("Could not write the files of %1 subscription%2, error: %3")
                                    .arg(failedItems)
                                    .arg(failedItems == 1 ? QString() : QStringLiteral("s"), firstError);
        platform::printLine(message);
        failures.append(message);
    }
    return failures.isEmpty() ? platform::Status()
                              : platform::Status::failure(failures.join(QStringLiteral("; ")));
}

bool LibraryStorage::writeLibraryFile(const std::vector<FeedPtr>& feeds) {
    auto root = std::make_shared<FeedGroup>(savedRootName, feeds);
    const auto bytes = platform::KeyedArchiver::archive(platform::ArchiveValue::object(root));
    if (!bytes) {
        platform::printLine(QStringLiteral("Could not convert feed group to data, error: ") +
                            bytes.error().description());
        return false;
    }
    if (const auto written = platform::writeFileAtomically(path(libraryfiles::libraryFile), bytes.value());
        !written) {
        platform::printLine(QStringLiteral("Could not write Feeds Library, error: ") + written.error());
        return false;
    }
    m_libraryFingerprint = Fingerprint::of(bytes.value());
    m_writtenTreeFields.clear();
    return true;
}

void LibraryStorage::removeWriteLeftovers() const {
    // Unsorted: these folders hold thousands of names, and a sorted list compares them
    // case-folded, in the start turn.
    const QDir folder(m_libraryFolder);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Unsorted)) {
        for (const QString& file : {libraryfiles::libraryFile, libraryfiles::savedArticlesFile}) {
            if (platform::isAtomicWriteLeftover(name, file))
                QFile::remove(folder.filePath(name));
        }
    }
    for (const QString& subfolder :
         {libraryfiles::dataFolder, libraryfiles::cachesFolder, libraryfiles::imagesFolder}) {
        const QDir dir(path(subfolder));
        for (const QString& name : dottedNames(dir.path())) {
            const QString base = name.section(QLatin1Char('.'), 0, 0);
            const bool isLeftover =
                platform::isAtomicWriteLeftover(name, base) ||
                std::any_of(companionFiles.begin(), companionFiles.end(),
                            [&](const CompanionFile& companion) {
                                return platform::isAtomicWriteLeftover(name, base + companion.suffix);
                            });
            if (!isLeftover)
                continue;
            const auto uuid = model::uuidFromText(base);
            if (uuid && model::uuidText(*uuid) == base && QFileInfo(dir.filePath(name)).isFile())
                QFile::remove(dir.filePath(name));
        }
    }
}

itemfiles::Paths LibraryStorage::itemFilePaths(const FeedItem& item) const {
    return itemFilePathsIn(m_libraryFolder, item.uuid());
}

void LibraryStorage::loadItemFiles(const std::vector<FeedPtr>& feeds) {
    platform::assertMainThread();
    for (const auto& item : FeedsManager::feedItems(feeds))
        applyItemFiles(item, itemfiles::read(itemFilePaths(*item)));
}

void LibraryStorage::loadItemFilesInBackground(const std::vector<FeedPtr>& feeds) {
    platform::assertMainThread();
    if (m_backgroundLoad)
        m_backgroundLoad->stopped = true;
    auto load = std::make_shared<BackgroundLoad>();
    load->storage = this;
    // The paths are made on the pool too: thousands of them are a long turn.
    std::vector<QUuid> uuids;
    for (const auto& item : FeedsManager::feedItems(feeds)) {
        item->setStoredFilesPending(true);
        load->items.push_back(item);
        uuids.push_back(item->uuid());
    }
    m_backgroundLoad = load;
    // A subscription's refresh waits for its files, so with cores to spare two readers
    // share them: one alone bounds a start of unchanged feeds.
    const int readers =
        std::clamp(QThreadPool::globalInstance()->maxThreadCount() / 2, 1, maximumItemFileReaders);
    auto sharedUuids = std::make_shared<const std::vector<QUuid>>(std::move(uuids));
    for (int reader = 0; reader < readers; ++reader) {
        platform::startOnPool([load, folder = m_libraryFolder, uuids = sharedUuids] {
            for (size_t i = load->nextToRead++; i < uuids->size() && !load->stopped; i = load->nextToRead++) {
                itemfiles::Read read = itemfiles::read(itemFilePathsIn(folder, (*uuids)[i]));
                bool isTurnDue = false;
                {
                    std::lock_guard lock(load->mutex);
                    load->ready.emplace_back(i, std::move(read));
                    isTurnDue = !load->isTurnPosted;
                    load->isTurnPosted = true;
                }
                if (isTurnDue)
                    platform::dispatchToMain([load] { load->handOverBatch(load); });
            }
        });
    }
}

bool LibraryStorage::isLoadingItemFiles() const {
    return m_backgroundLoad && !m_backgroundLoad->stopped &&
           m_backgroundLoad->handedOver < m_backgroundLoad->items.size();
}

void LibraryStorage::applyItemFiles(const FeedItemPtr& item, itemfiles::Read read) {
    using itemfiles::FileState;
    StoredItem stored;
    stored.item = item;
    // Up to date only when the files a save writes are there, whole.
    bool complete = read.data == FileState::read && read.cache == FileState::read;
    const QString dataPath = itemFilePath(libraryfiles::dataFolder, *item);
    if (read.data == FileState::read) {
        stored.data = read.dataFingerprint;
        stored.parsed = read.parsedFingerprint;
        item->setStoredTextFile({dataPath, read.dataFingerprint});
        // Saved again once parsed, to write its parsed form.
        complete = complete && read.parsedFeed;
    } else if (read.data == FileState::unreadable) {
        keepItemFileAside(dataPath, QStringLiteral("feed text of \"%1\"").arg(item->name()));
    }
    // Optional: none is written without validators, and one that does not match the
    // text is not used.
    if (read.validatorsBytes && !item->storedText().isEmpty()) {
        stored.validators = read.validatorsFingerprint;
        if (read.data != FileState::read)
            read.validators = validatorsfile::decode(*read.validatorsBytes, item->storedText().held());
        if (read.validators)
            item->setValidators(*read.validators);
    }
    if (read.cache == FileState::unreadable) {
        // What could be read is used; the file with the rest is kept.
        keepItemFileAside(itemFilePath(libraryfiles::cachesFolder, *item),
                          QStringLiteral("read states of \"%1\"").arg(item->name()));
    }
    if (read.cache == FileState::read) {
        stored.cache = read.cacheFingerprint;
        item->setArticleStateCache(std::move(read.decodedCache.cache));
    } else if (!read.decodedCache.cache.isEmpty()) {
        item->setArticleStateCache(std::move(read.decodedCache.cache));
    }
    if (read.imageExists) {
        stored.image = read.imageFingerprint;
        item->setFeedImageData(std::move(read.image));
    }
    stored.iconSearch = read.iconSearchFingerprint;
    // Searched again only when due, not at every start; a date ahead of the clock
    // counts as now.
    if (read.iconSearched)
        item->setFeedImageDataLastDiscoveryDate(
            std::min(*read.iconSearched, QDateTime::currentDateTimeUtc()));
    if (complete)
        stored.revision = item->storedRevision();
    m_storedItems.insert(model::uuidText(item->uuid()), stored);
    // Last, once the read states are in: its articles are then none of them new.
    if (read.parsedFeed)
        item->adoptStoredFeed(read.parsedFeed);
}

void LibraryStorage::keepItemFileAside(const QString& filePath, const QString& what) {
    if (m_readOnly) {
        platform::printLine(QStringLiteral("Could not read all of the ") + what);
        m_keptPaths.insert(filePath);
        return;
    }
    if (!libraryfiles::keepAside(filePath, QStringLiteral("unreadable"), what))
        m_keptPaths.insert(filePath);
}

std::shared_ptr<LibraryStorage::SaveJob>
LibraryStorage::prepareItemFilesSave(const std::vector<FeedPtr>& feeds) {
    platform::assertMainThread();
    auto job = std::make_shared<SaveJob>();
    job->m_folder = m_libraryFolder;
    addItemFiles(*job, feeds);
    return job;
}

platform::Status LibraryStorage::saveItemFiles(const std::vector<FeedPtr>& feeds) {
    const auto job = prepareItemFilesSave(feeds);
    job->run();
    return finishSave(*job);
}

void LibraryStorage::removeItemFiles(const FeedItemPtr& item) {
    platform::assertMainThread();
    // What was on disk is gone: the next save writes these files whole, and a read of
    // them still on its way is dropped.
    if (item) {
        m_storedItems.remove(model::uuidText(item->uuid()));
        item->setStoredFilesPending(false);
        item->forgetStoredTextFile();
    } else {
        for (const StoredItem& stored : std::as_const(m_storedItems)) {
            if (const auto known = stored.item.lock())
                known->forgetStoredTextFile();
        }
        m_storedItems.clear();
        if (m_backgroundLoad) {
            for (const auto& weak : m_backgroundLoad->items) {
                if (const auto pending = weak.lock())
                    pending->setStoredFilesPending(false);
            }
        }
    }
    for (const QString& folderName :
         {libraryfiles::dataFolder, libraryfiles::cachesFolder, libraryfiles::imagesFolder}) {
        const QString folder = path(folderName);
        if (!QFileInfo::exists(folder))
            continue;
        if (item) {
            const QString itemPath = itemFilePath(folderName, *item);
            QFile::remove(itemPath);
            for (const CompanionFile& companion : companionFiles) {
                if (companion.folder == folderName)
                    QFile::remove(itemPath + companion.suffix);
            }
            continue;
        }
        QDir dir(folder);
        const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& entry : entries) {
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.filePath()).removeRecursively();
            else
                QFile::remove(entry.filePath());
        }
    }
}

void LibraryStorage::importLegacyFeeds(const FeedGroupPtr& group, const platform::PlistArray& array) const {
    for (const PlistValue& element : array) {
        const PlistValue* kind = legacyField(element, "Kind", PlistValue::Type::String);
        if (!kind)
            continue;
        if (kind->toString() == QLatin1String("feedSeparator")) {
            appendChild(group, std::make_shared<FeedSeparator>());
        } else if (kind->toString() == QLatin1String("feedGroup")) {
            const PlistValue* name = legacyField(element, "groupName", PlistValue::Type::String);
            auto child = std::make_shared<FeedGroup>(name ? name->toString() : QString());
            appendChild(group, child);
            if (const PlistValue* list = legacyField(element, "groupList", PlistValue::Type::Array))
                importLegacyFeeds(child, list->toArray());
        } else if (kind->toString() == QLatin1String("feedItem")) {
            const PlistValue* name = legacyField(element, "name", PlistValue::Type::String);
            const PlistValue* urlText = legacyField(element, "feedURL", PlistValue::Type::String);
            const PlistValue* rate = element.find(QStringLiteral("feedRefreshrate"));
            const PlistValue* username = legacyField(element, "feedUsername", PlistValue::Type::String);
            if (!name || !urlText || !username || !rate)
                continue;
            const auto url = model::urlFromText(urlText->toString());
            if (!url)
                continue;
            const auto updateRate = legacyUpdateRate(*rate);
            if (!updateRate)
                continue;
            auto item = FeedItem::create(name->toString(), *url, *updateRate, username->toString(), QString(),
                                         m_sessionFactory);
            if (const PlistValue* uuid = legacyField(element, "feedUUID", PlistValue::Type::String)) {
                if (const auto parsed = model::uuidFromText(uuid->toString()))
                    item->setUuid(*parsed);
            }
            appendChild(group, item);
        }
    }
}

bool LibraryStorage::moveLegacyLibrary(const QString& legacyPath, const QString& folder) const {
    const QString target =
        libraryfiles::freePath(folder + QLatin1Char('/') + libraryfiles::oldLegacyLibraryFile);
    QFile file(legacyPath);
    if (!file.rename(target)) {
        platform::printLine(QStringLiteral("Could not move legacy library, error: ") + file.errorString());
        return false;
    }
    return true;
}
