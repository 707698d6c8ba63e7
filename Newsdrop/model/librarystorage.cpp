#include "model/librarystorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "model/feedarchiving.h"
#include "model/feedseparator.h"
#include "model/feedsmanager.h"
#include "model/feedurl.h"
#include "model/libraryfiles.h"
#include "model/statecachefile.h"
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

// Two header values and two numbers; anything larger is not ours.
constexpr qint64 maxValidatorsFileBytes = 64 * 1024;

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

} // namespace

LibraryStorage::LibraryStorage(QString libraryFolder, FeedSessionFactory sessionFactory)
    : m_libraryFolder(std::move(libraryFolder)), m_sessionFactory(std::move(sessionFactory)) {}

QString LibraryStorage::path(const QString& name) const {
    return m_libraryFolder + QLatin1Char('/') + name;
}

QString LibraryStorage::itemFilePath(const QString& folder, const FeedItem& item) const {
    // Only the parsed uuid names a file, so no stored text can point a write elsewhere.
    return path(folder) + QLatin1Char('/') + model::uuidText(item.uuid());
}

void LibraryStorage::load(FeedsManager& manager) {
    platform::assertMainThread();
    if (!m_readOnly)
        removeWriteLeftovers();
    if (!loadLegacyLibrary(manager))
        loadLibraryFile(manager);
    manager.assignDelegates(manager.feeds());
    loadItemFiles(manager.feeds());
}

bool LibraryStorage::loadLegacyLibrary(FeedsManager& manager) {
    const QString legacyPath = path(libraryfiles::legacyLibraryFile);
    const QFileInfo legacyInfo(legacyPath);
    if (!legacyInfo.exists())
        return false;
    auto group = std::make_shared<FeedGroup>(legacyRootName);
    const auto bytes = libraryfiles::readWholeFile(legacyPath);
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
    const bool exists = QFileInfo::exists(libraryPath);
    const auto bytes = libraryfiles::readWholeFile(libraryPath, platform::PlistLimits{}.maxBytes);
    if (!bytes.bytes) {
        platform::printLine(QStringLiteral("Could not load library, error: ") + bytes.error);
        m_fileState = exists ? FileState::unreadable : FileState::loaded;
        return;
    }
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

void LibraryStorage::save(FeedsManager& manager) {
    platform::assertMainThread();
    const QString libraryPath = path(libraryfiles::libraryFile);
    bool mayWriteLibrary = true;
    if (m_fileState == FileState::unreadable && QFileInfo::exists(libraryPath)) {
        if (libraryfiles::keepAside(libraryPath, QStringLiteral("unreadable"), QStringLiteral("library")))
            m_fileState = FileState::notLoaded;
        else
            mayWriteLibrary = false;
    }
    const auto& feeds = manager.feeds();
    // An empty list is written only over a library that was read (the user emptied
    // it); after a failed or missing load it would only hide what was there.
    if (feeds.empty() && m_fileState != FileState::loaded)
        return;
    if (mayWriteLibrary && writeLibraryFile(feeds))
        m_fileState = FileState::loaded;
    saveItemFiles(feeds);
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
    return true;
}

void LibraryStorage::removeWriteLeftovers() const {
    const QDir folder(m_libraryFolder);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        for (const QString& file : {libraryfiles::libraryFile, libraryfiles::savedArticlesFile}) {
            if (platform::isAtomicWriteLeftover(name, file))
                QFile::remove(folder.filePath(name));
        }
    }
    for (const QString& subfolder :
         {libraryfiles::dataFolder, libraryfiles::cachesFolder, libraryfiles::imagesFolder}) {
        const QDir dir(path(subfolder));
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
            const QString base = name.section(QLatin1Char('.'), 0, 0);
            const auto uuid = model::uuidFromText(base);
            if (uuid && model::uuidText(*uuid) == base &&
                (platform::isAtomicWriteLeftover(name, base) ||
                 platform::isAtomicWriteLeftover(name, base + validatorsfile::suffix)))
                QFile::remove(dir.filePath(name));
        }
    }
}

void LibraryStorage::loadItemFiles(const std::vector<FeedPtr>& feeds) const {
    platform::assertMainThread();
    for (const auto& item : FeedsManager::feedItems(feeds)) {
        const QString dataPath = itemFilePath(libraryfiles::dataFolder, *item);
        if (QFileInfo::exists(dataPath)) {
            if (auto read = libraryfiles::readWholeFile(dataPath); read.bytes)
                item->setData(*read.bytes);
        }
        const QString validatorsPath = dataPath + validatorsfile::suffix;
        if (!item->data().isEmpty() && QFileInfo::exists(validatorsPath)) {
            if (auto read = libraryfiles::readWholeFile(validatorsPath, maxValidatorsFileBytes); read.bytes) {
                if (auto validators = validatorsfile::decode(*read.bytes, item->data()))
                    item->setValidators(*validators);
            }
        }
        const QString cachePath = itemFilePath(libraryfiles::cachesFolder, *item);
        if (QFileInfo::exists(cachePath)) {
            if (auto read = libraryfiles::readWholeFile(cachePath); read.bytes) {
                if (auto cache = statecachefile::decode(*read.bytes))
                    item->setArticleStateCache(std::move(*cache));
            }
        }
        const QString imagePath = itemFilePath(libraryfiles::imagesFolder, *item);
        if (QFileInfo::exists(imagePath))
            item->setFeedImageData(libraryfiles::readWholeFile(imagePath).bytes);
    }
}

void LibraryStorage::saveItemFiles(const std::vector<FeedPtr>& feeds) const {
    platform::assertMainThread();
    std::vector<platform::FileWrite> files;
    for (const auto& item : FeedsManager::feedItems(feeds)) {
        const QString dataPath = itemFilePath(libraryfiles::dataFolder, *item);
        files.push_back({dataPath, item->data()});
        // Left out, an older file no longer matches the text and is not read.
        if (const VellumValidators validators = item->validators();
            !validators.isEmpty() && !item->data().isEmpty())
            files.push_back(
                {dataPath + validatorsfile::suffix, validatorsfile::encode(validators, item->data())});
        if (auto cache = statecachefile::encode(item->articleStateCache()))
            files.push_back({itemFilePath(libraryfiles::cachesFolder, *item), std::move(*cache)});
        if (auto image = item->feedImageData())
            files.push_back({itemFilePath(libraryfiles::imagesFolder, *item), std::move(*image)});
    }
    (void)platform::writeFilesAtomically(files);
}

void LibraryStorage::removeItemFiles(const FeedItemPtr& item) const {
    platform::assertMainThread();
    for (const QString& folderName :
         {libraryfiles::dataFolder, libraryfiles::cachesFolder, libraryfiles::imagesFolder}) {
        const QString folder = path(folderName);
        if (!QFileInfo::exists(folder))
            continue;
        if (item) {
            QFile::remove(itemFilePath(folderName, *item));
            if (folderName == libraryfiles::dataFolder)
                QFile::remove(itemFilePath(folderName, *item) + validatorsfile::suffix);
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
