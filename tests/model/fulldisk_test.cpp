/*
 * Tests how the library's writers behave when the disk refuses a write, by running saves under a
 * file size limit of 1024 bytes. The first test grows every file past that limit and checks that
 * LibraryStorage, SavedArticlesManager and FeedsOPMLWriter each print the system error and leave
 * every file byte for byte as it was. The second test checks that a save rewrites only what
 * changed, reports the item files it could not write, and writes them on the next save once the
 * limit is lifted. snapshot captures file contents and inode captures file identity before and
 * after.
 */
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "librarytesthelpers.h"
#include "model/feedsmanager.h"
#include "model/feedsopmlwriter.h"
#include "model/librarystorage.h"
#include "model/savedarticlesmanager.h"
#include "model/statecachefile.h"
#include "model/uuidtext.h"
#include "support/filesizelimit.h"
#include "support/stdoutcapture.h"

namespace {

// Every file the library folder holds, with its bytes.
QMap<QString, QByteArray> snapshot(const QString& folder) {
    // Keys are "<subfolder>/<name>"; files at the top of the folder get keys starting with "/".
    QMap<QString, QByteArray> files;
    QDir root(folder);
    for (const QString& sub :
         {QString(), QStringLiteral("Data"), QStringLiteral("Caches"), QStringLiteral("Images")}) {
        QDir dir(sub.isEmpty() ? folder : root.filePath(sub));
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
            files.insert(sub + QLatin1Char('/') + name, fileBytes(dir.filePath(name)));
    }
    return files;
}

TEST(FullDisk, EveryWriteFailsWithTheSystemErrorAndLeavesTheOldFiles) {
    TemporaryLibrary library;
    FakeSessions sessions;
    FeedsManager manager;
    std::vector<FeedPtr> feeds;
    // Twelve subscriptions with 600-byte texts and images make the library file exceed 1024 bytes,
    // checked below, so its next version cannot fit either.
    for (int i = 0; i < 12; ++i) {
        auto item = FeedItem::create(QStringLiteral("Feed %1").arg(i),
                                     QUrl(QStringLiteral("https://example.org/%1.xml").arg(i)), 30, {}, {},
                                     sessions.factory());
        item->setStoredText(QByteArray(600, 'd'));
        item->setArticleStateCache({{QStringLiteral("Entry %1&").arg(i), 1}});
        item->setFeedImageData(QByteArray(600, 'i'));
        feeds.push_back(item);
    }
    manager.setFeeds(feeds);
    LibraryStorage storage(library.folder, sessions.factory());
    SavedArticlesManager saved(library.folder, sessions.factory());
    const QString opml = library.path("export.opml");
    testsupport::StdoutCapture output;
    // The first save runs without a limit and must succeed, giving the baseline on disk.
    EXPECT_TRUE(storage.save(manager));
    auto entry = std::make_shared<VellumEntry>();
    entry->setIdentifier("one");
    // A 1500-character title makes the saved-articles file too large for the limit as well.
    entry->setTitle(QString(1500, 'a'));
    saved.saveArticle(std::make_shared<FeedItemArticle>(entry, std::weak_ptr<FeedItem>()));
    ASSERT_TRUE(FeedsOPMLWriter().writeFeeds(feeds, QUrl::fromLocalFile(opml), true));
    const auto before = snapshot(library.folder);
    ASSERT_GT(fileBytes(library.path("Feeds.newsdrop")).size(), 1024);

    // The next version of every file is larger than the disk allows.
    for (const FeedPtr& feed : feeds) {
        auto item = std::static_pointer_cast<FeedItem>(feed);
        // Every item grows in name, text, image and article states, so every file's next version
        // exceeds 1024 bytes.
        item->setName(item->name() + QString(100, 'n'));
        item->setStoredText(QByteArray(2000, 'D'));
        item->setFeedImageData(QByteArray(2000, 'I'));
        auto cache = item->articleStateCache();
        for (int j = 0; j < 100; ++j)
            cache.insert(QStringLiteral("More %1&").arg(j), 0);
        item->setArticleStateCache(cache);
    }
    // Returns 1 if the export wrongly succeeded, otherwise 0; the storage and saved-articles
    // failures are checked through the printed lines.
    const int result = testsupport::runWithFileSizeLimit(1024, [&] {
        (void)storage.save(manager);
        auto other = std::make_shared<VellumEntry>();
        other->setIdentifier("two");
        other->setTitle(QString(1500, 'b'));
        saved.saveArticle(std::make_shared<FeedItemArticle>(other, std::weak_ptr<FeedItem>()));
        return FeedsOPMLWriter().writeFeeds(feeds, QUrl::fromLocalFile(opml), true) ? 1 : 0;
    });
    EXPECT_EQ(result, 0);
    // Equal snapshots mean no failed write left a partial file, removed an old one or added a new
    // one.
    EXPECT_EQ(snapshot(library.folder), before);
    const QString printed = output.text();
    // Each writer prints its own prefix followed by the system's text for a file that is too
    // large.
    for (const char* line : {"Could not write Feeds Library, error: File too large\n",
                             "Could not write saved articles, error: File too large\n",
                             "Could not export OPML file: File too large\n"})
        EXPECT_TRUE(printed.contains(QLatin1String(line))) << line << printed.toStdString();
}

} // namespace

namespace {

// Returns 0 when stat fails; the test counts a changed inode as a file that was replaced, not one
// edited in place.
ino_t inode(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// A save writes only what changed since the last load or save; on a full disk what
// could not be written is reported and stays pending, so the next save writes it.
TEST(FullDisk, FailedItemFilesAreReportedAndWrittenByTheNextSave) {
    TemporaryLibrary library;
    FakeSessions sessions;
    FeedsManager manager;
    std::vector<FeedPtr> feeds;
    for (int i = 0; i < 3; ++i) {
        auto item = FeedItem::create(QStringLiteral("Feed %1").arg(i),
                                     QUrl(QStringLiteral("https://example.org/%1.xml").arg(i)), 30, {}, {},
                                     sessions.factory());
        item->setStoredText(QByteArray(100, 'd'));
        item->setArticleStateCache({{QStringLiteral("Entry %1&").arg(i), 0}});
        feeds.push_back(item);
    }
    manager.setFeeds(feeds);
    ASSERT_TRUE(LibraryStorage(library.folder, sessions.factory()).save(manager));

    // A later run: loaded from disk, nothing changed, nothing written.
    FeedsManager loaded;
    LibraryStorage storage(library.folder, sessions.factory());
    // Held by pointer so the capture can end before the EXPECTs below, keeping gtest's failure
    // output out of it.
    auto output = std::make_unique<testsupport::StdoutCapture>();
    storage.load(loaded);
    const auto before = snapshot(library.folder);
    QMap<QString, ino_t> inodes;
    for (const QString& name : before.keys())
        inodes.insert(name, inode(library.folder + "/" + name));
    // A save right after loading changes nothing: every inode stays the same.
    EXPECT_TRUE(storage.save(loaded));
    for (const QString& name : before.keys())
        EXPECT_EQ(inode(library.folder + "/" + name), inodes.value(name)) << name.toStdString();

    // One read mark and one larger feed text that the disk cannot hold.
    const auto items = FeedsManager::feedItems(loaded.feeds());
    const QString uuid0 = model::uuidText(items[0]->uuid());
    const QString uuid1 = model::uuidText(items[1]->uuid());
    // Marks "Entry 0&" with state 1, a small change that fits; item 1's 4000-byte text cannot.
    auto cache = items[0]->articleStateCache();
    cache.insert(QStringLiteral("Entry 0&"), 1);
    items[0]->setArticleStateCache(cache);
    items[1]->setStoredText(QByteArray(4000, 'D'));
    // Each nonzero code names the step that failed: 1 the first save's result, 2 the files on
    // disk, 3 the save after lifting the limit, 4 the pending text.
    const int result = testsupport::runWithFileSizeLimit(1024, [&] {
        // The save result carries ok() and an error text naming how many subscriptions failed.
        const auto full = storage.save(loaded);
        if (full.ok() || !full.error().contains("Could not write the files of 1 subscription, error: "))
            return 1;
        // The read mark, which fits, is on disk; the feed text is not.
        if (statecachefile::decode(fileBytes(library.path("Caches/" + uuid0))).cache != cache ||
            fileBytes(library.path("Data/" + uuid1)) != QByteArray(100, 'd'))
            return 2;
        // With the limit lifted, the pending feed text must be written by this save, though
        // nothing changed since the failed one.
        if (!testsupport::liftFileSizeLimit() || !storage.save(loaded))
            return 3;
        return fileBytes(library.path("Data/" + uuid1)) == QByteArray(4000, 'D') ? 0 : 4;
    });
    const QString printed = output->text();
    output.reset();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(printed.contains("Could not write the files of 1 subscription, error: File too large\n"))
        << printed.toStdString();
    // Only the two changed files were replaced.
    const auto after = snapshot(library.folder);
    for (const QString& name : before.keys()) {
        // Only the read-mark cache of item 0 and the data file of item 1 may have been replaced;
        // every other file keeps its inode.
        const bool changed = name == "Caches/" + uuid0 || name == "Data/" + uuid1;
        EXPECT_EQ(inode(library.folder + "/" + name) != inodes.value(name), changed) << name.toStdString();
    }
}

} // namespace
