#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "librarytesthelpers.h"
#include "model/feedsmanager.h"
#include "model/feedsopmlwriter.h"
#include "model/librarystorage.h"
#include "model/savedarticlesmanager.h"
#include "model/uuidtext.h"
#include "support/filesizelimit.h"
#include "support/stdoutcapture.h"

namespace {

// Every file the library folder holds, with its bytes.
QMap<QString, QByteArray> snapshot(const QString& folder) {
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
    for (int i = 0; i < 12; ++i) {
        auto item = FeedItem::create(QStringLiteral("Feed %1").arg(i),
                                     QUrl(QStringLiteral("https://example.org/%1.xml").arg(i)), 30, {}, {},
                                     sessions.factory());
        item->setData(QByteArray(600, 'd'));
        item->setArticleStateCache({{QStringLiteral("Entry %1&").arg(i), 1}});
        item->setFeedImageData(QByteArray(600, 'i'));
        feeds.push_back(item);
    }
    manager.setFeeds(feeds);
    LibraryStorage storage(library.folder, sessions.factory());
    SavedArticlesManager saved(library.folder, sessions.factory());
    const QString opml = library.path("export.opml");
    testsupport::StdoutCapture output;
    storage.save(manager);
    auto entry = std::make_shared<VellumEntry>();
    entry->setIdentifier("one");
    entry->setTitle(QString(1500, 'a'));
    saved.saveArticle(std::make_shared<FeedItemArticle>(entry, std::weak_ptr<FeedItem>()));
    ASSERT_TRUE(FeedsOPMLWriter().writeFeeds(feeds, QUrl::fromLocalFile(opml), true));
    const auto before = snapshot(library.folder);
    ASSERT_GT(fileBytes(library.path("Feeds.newsdrop")).size(), 1024);

    // The next version of every file is larger than the disk allows.
    for (const FeedPtr& feed : feeds) {
        auto item = std::static_pointer_cast<FeedItem>(feed);
        item->setName(item->name() + QString(100, 'n'));
        item->setData(QByteArray(2000, 'D'));
        item->setFeedImageData(QByteArray(2000, 'I'));
        auto cache = item->articleStateCache();
        for (int j = 0; j < 100; ++j)
            cache.insert(QStringLiteral("More %1&").arg(j), 0);
        item->setArticleStateCache(cache);
    }
    const int result = testsupport::runWithFileSizeLimit(1024, [&] {
        storage.save(manager);
        auto other = std::make_shared<VellumEntry>();
        other->setIdentifier("two");
        other->setTitle(QString(1500, 'b'));
        saved.saveArticle(std::make_shared<FeedItemArticle>(other, std::weak_ptr<FeedItem>()));
        return FeedsOPMLWriter().writeFeeds(feeds, QUrl::fromLocalFile(opml), true) ? 1 : 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(snapshot(library.folder), before);
    const QString printed = output.text();
    for (const char* line : {"Could not write Feeds Library, error: File too large\n",
                             "Could not write saved articles, error: File too large\n",
                             "Could not export OPML file: File too large\n"})
        EXPECT_TRUE(printed.contains(QLatin1String(line))) << line << printed.toStdString();
}

} // namespace
