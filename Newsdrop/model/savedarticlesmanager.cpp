/*
 * Holds the saved articles in memory and keeps them in a keyed archive in the library folder. load
 * appends what the file holds and records whether the file was read, missing or unreadable. save
 * uses that state to keep an unreadable file aside before writing, and to avoid replacing a file
 * it could not read with an empty list. saveArticle and unsaveArticle keep entry keys unique and
 * save after each change, dropping the returned status since failures are printed.
 */
#include "model/savedarticlesmanager.h"

#include <QFileInfo>
#include <algorithm>

#include "model/articlearchive.h"
#include "model/libraryfiles.h"
#include "platform/archive/keyedarchiver.h"
#include "platform/archive/keyedunarchiver.h"
#include "platform/archive/plistlimits.h"
#include "platform/atomicfile.h"
#include "platform/console.h"
#include "platform/mainqueue.h"

namespace {

// Linear search comparing entry keys as strings; end() when no saved article has this key.
auto findByKey(std::vector<FeedItemArticlePtr>& articles, const FeedItemArticle& article) {
    const QString key = article.entry()->key();
    return std::find_if(articles.begin(), articles.end(),
                        [&key](const FeedItemArticlePtr& saved) { return saved->entry()->key() == key; });
}

} // namespace

SavedArticlesManager::SavedArticlesManager(QString libraryFolder, FeedSessionFactory sessionFactory)
    : m_libraryFolder(std::move(libraryFolder)), m_sessionFactory(std::move(sessionFactory)) {}

QString SavedArticlesManager::filePath() const {
    return m_libraryFolder + QLatin1Char('/') + libraryfiles::savedArticlesFile;
}

void SavedArticlesManager::load() {
    platform::assertMainThread();
    const QString path = filePath();
    const auto bytes = libraryfiles::readWholeFile(path, platform::PlistLimits{}.maxBytes);
    if (!bytes.bytes) {
        platform::printLine(QStringLiteral("Could not load saved articles, error: ") + bytes.error);
        // A missing file counts as loaded, so an empty list may later be written over it; any
        // other read failure marks it unreadable, so the next save keeps it aside first.
        m_fileState = bytes.isMissing ? FileState::loaded : FileState::unreadable;
        return;
    }
    QStringList skipped;
    const auto root = platform::KeyedUnarchiver::unarchive(
        *bytes.bytes, articlearchive::savedArticlesClasses(m_sessionFactory),
        articlearchive::savedArticlesRootClasses(), {}, &skipped);
    if (!root) {
        platform::printLine(QStringLiteral("Could not unarchive saved articles, error: ") +
                            root.error().description());
        m_fileState = FileState::unreadable;
        return;
    }
    // Marked unreadable before the checks: a root that is not an array, or an element of another
    // class, returns with the list untouched and the file protected.
    m_fileState = FileState::unreadable;
    if (root.value().type() != platform::ArchiveValue::Type::Array)
        return;
    std::vector<FeedItemArticlePtr> articles;
    for (const auto& element : root.value().toArray()) {
        // A damaged article (noted as skipped) leaves nothing in its place.
        if (element.type() == platform::ArchiveValue::Type::Null)
            continue;
        const auto archived = element.objectAs<articlearchive::ArchivedArticle>();
        // One element that is not an article abandons the whole load, discarding those already
        // read.
        if (!archived)
            return;
        articles.push_back(archived->article());
    }
    // Read in part: what was read is used and the file is kept aside before a write.
    for (const QString& what : skipped)
        platform::printLine(QStringLiteral("Could not read all of the saved articles, skipped ") + what);
    m_fileState = skipped.isEmpty() ? FileState::loaded : FileState::unreadable;
    // Appended, not replaced: articles already in the list stay ahead of the file's.
    m_savedArticles.insert(m_savedArticles.end(), articles.begin(), articles.end());
}

platform::Status SavedArticlesManager::save() {
    platform::assertMainThread();
    const QString path = filePath();
    if (m_fileState == FileState::unreadable && QFileInfo::exists(path)) {
        if (!libraryfiles::keepAside(path, QStringLiteral("unreadable"), QStringLiteral("saved articles")))
            return platform::Status::failure(
                QStringLiteral("the unreadable saved articles could not be kept aside"));
        // Once kept aside there is no file to protect, but notLoaded still makes an empty list
        // write nothing below.
        m_fileState = FileState::notLoaded;
        m_fileSize = -1;
    }
    // An empty list is written only over a file that was read (the user unsaved the
    // last article); after a failed or missing load it would only hide what was there.
    if (m_savedArticles.empty() && m_fileState != FileState::loaded)
        return {};
    platform::ArchiveArray articles;
    articles.reserve(m_savedArticles.size());
    for (const auto& article : m_savedArticles)
        articles.push_back(
            platform::ArchiveValue::object(std::make_shared<articlearchive::ArchivedArticle>(article)));
    const auto bytes = platform::KeyedArchiver::archive(platform::ArchiveValue::array(std::move(articles)));
    if (!bytes) {
        const QString message =
            QStringLiteral("Could not convert saved articles to data, error: ") + bytes.error().description();
        platform::printLine(message);
        return platform::Status::failure(message);
    }
    const size_t hash = qHash(QByteArrayView(bytes.value()), QHashSeed::globalSeed());
    // Load leaves the size at -1, so the first save after a load always writes; only a later save
    // producing the same bytes as the last write is skipped. The hash uses the process's global
    // seed, so it is compared only within one run.
    if (m_fileState == FileState::loaded && bytes.value().size() == m_fileSize && hash == m_fileHash)
        return {};
    if (const auto written = platform::writeFileAtomically(path, bytes.value()); !written) {
        const QString message = QStringLiteral("Could not write saved articles, error: ") + written.error();
        platform::printLine(message);
        return platform::Status::failure(message);
    }
    // From here an emptied list is written, since the file now holds what this manager wrote.
    m_fileState = FileState::loaded;
    m_fileSize = bytes.value().size();
    m_fileHash = hash;
    return {};
}

void SavedArticlesManager::saveArticle(const FeedItemArticlePtr& article) {
    platform::assertMainThread();
    if (!article || findByKey(m_savedArticles, *article) != m_savedArticles.end())
        return;
    m_savedArticles.push_back(article);
    (void)save();
}

void SavedArticlesManager::unsaveArticle(const FeedItemArticlePtr& article) {
    platform::assertMainThread();
    if (!article)
        return;
    const auto found = findByKey(m_savedArticles, *article);
    if (found == m_savedArticles.end())
        return;
    // Only the first match goes; saveArticle keeps keys unique, but setSavedArticles does not
    // check.
    m_savedArticles.erase(found);
    (void)save();
}
