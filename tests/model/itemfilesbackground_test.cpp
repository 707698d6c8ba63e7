#include <QDirIterator>
#include <QMap>
#include <QThreadPool>
#include <gtest/gtest.h>

#include "librarytesthelpers.h"
#include "model/feedsmanager.h"
#include "model/librarystorage.h"
#include "model/uuidtext.h"
#include "support/eventloop.h"

namespace {

using Files = QMap<QString, QByteArray>;

// Every file under the library folder, by its path inside it.
Files filesIn(const TemporaryLibrary& library) {
    Files files;
    QDirIterator it(library.folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path.mid(library.folder.size() + 1), fileBytes(path));
    }
    return files;
}

// Subscriptions with every file a save writes (text, validators, read states, icon),
// saved in a library folder; the next run loads them with the files still on their way.
// Run with the pool of a machine of one core, where one reader reads them, and of four,
// where two share them.
class ItemFilesBackgroundTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        QThreadPool::globalInstance()->setMaxThreadCount(GetParam());
        FeedsManager first;
        for (int i = 0; i < itemCount; ++i) {
            auto item = FeedItem::create(QStringLiteral("Item %1").arg(i),
                                         QUrl(QStringLiteral("https://example.org/%1.xml").arg(i)), 30, {},
                                         {}, sessions.factory());
            item->setStoredText(QByteArray("<rss>stored ") + QByteArray::number(i) + "</rss>");
            item->setValidators({"\"v" + QByteArray::number(i) + "\"", {}});
            item->setArticleStateCache({{QStringLiteral("Read %1&").arg(i), 1}});
            item->setFeedImageData(QByteArray("icon ") + QByteArray::number(i));
            first.appendFeeds({item});
        }
        ASSERT_TRUE(LibraryStorage(library.folder).save(first));
        first.stopSubscriptions(first.feeds());
        stored = filesIn(library);
        ASSERT_EQ(stored.size(), 1 + 4 * itemCount);
        sessions.made.clear();
    }

    void TearDown() override { QThreadPool::globalInstance()->setMaxThreadCount(poolThreads); }

    [[nodiscard]] std::vector<FeedItemPtr> items() const { return FeedsManager::feedItems(manager.feeds()); }

    // More than one batch of files handed over.
    static constexpr int itemCount = 40;
    const int poolThreads = QThreadPool::globalInstance()->maxThreadCount();
    TemporaryLibrary library;
    FakeSessions sessions;
    Files stored;
    FeedsManager manager;
};

// A quit while the files are on their way writes none of the subscriptions that have
// not got theirs: what is on disk stays byte for byte, and once the files are in, the
// subscriptions hold what was stored and a change is saved again.
TEST_P(ItemFilesBackgroundTest, SaveBeforeTheFilesAreInLeavesThemAsTheyWere) {
    LibraryStorage storage(library.folder, sessions.factory());
    storage.load(manager, LibraryStorage::ItemFilesLoad::inBackground);
    ASSERT_EQ(items().size(), size_t(itemCount));
    EXPECT_TRUE(items().front()->areStoredFilesPending());
    EXPECT_TRUE(storage.save(manager));
    EXPECT_EQ(filesIn(library), stored);

    ASSERT_TRUE(testsupport::waitUntil([&] { return !storage.isLoadingItemFiles(); }));
    for (const auto& item : items()) {
        SCOPED_TRACE(item->name().toStdString());
        EXPECT_FALSE(item->areStoredFilesPending());
        EXPECT_EQ(item->storedText().read(),
                  QByteArray("<rss>stored ") + item->name().mid(5).toUtf8() + "</rss>");
        EXPECT_EQ(item->validators().entityTag, "\"v" + item->name().mid(5).toUtf8() + "\"");
        EXPECT_EQ(item->articleStateCache().size(), 1);
        EXPECT_EQ(item->feedImageData(), QByteArray("icon ") + item->name().mid(5).toUtf8());
    }
    // Read as they are on disk: nothing to write.
    EXPECT_TRUE(storage.save(manager));
    EXPECT_EQ(filesIn(library), stored);
    const auto changed = items().back();
    changed->setStoredText("<rss>changed</rss>");
    EXPECT_TRUE(storage.save(manager));
    EXPECT_EQ(fileBytes(library.path("Data/" + model::uuidText(changed->uuid()))), "<rss>changed</rss>");
}

// A fetch asked for before the files are in goes out once they are, with them in place;
// one stopped meanwhile does not.
TEST_P(ItemFilesBackgroundTest, FetchesWaitForTheFiles) {
    LibraryStorage storage(library.folder, sessions.factory());
    storage.load(manager, LibraryStorage::ItemFilesLoad::inBackground);
    const auto all = items();
    for (const auto& item : all)
        item->startUpdating(true);
    all.back()->invalidateTimer();
    for (const auto& session : sessions.made)
        EXPECT_TRUE(session->starts().empty());

    ASSERT_TRUE(testsupport::waitUntil([&] { return !storage.isLoadingItemFiles(); }));
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        auto& session = dynamic_cast<FakeFeedSession&>(all[i]->vellumSession());
        EXPECT_EQ(session.fetchCount(), i + 1 < all.size() ? 1u : 0u);
        EXPECT_EQ(session.validators().entityTag, "\"v" + QByteArray::number(qsizetype(i)) + "\"");
    }
}

// Files removed while on their way are not handed over later (the read would bring the
// removed text back), and the subscriptions fetch at once. A storage gone before the
// files arrive hands nothing over.
TEST_P(ItemFilesBackgroundTest, RemovedFilesOrAStorageGoneHandNothingOver) {
    {
        LibraryStorage storage(library.folder, sessions.factory());
        storage.load(manager, LibraryStorage::ItemFilesLoad::inBackground);
        for (const auto& item : items())
            item->parse();
        storage.removeItemFiles(nullptr);
        for (const auto& item : items()) {
            EXPECT_FALSE(item->areStoredFilesPending());
            EXPECT_EQ(dynamic_cast<FakeFeedSession&>(item->vellumSession()).fetchCount(), 1u);
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return !storage.isLoadingItemFiles(); }));
        for (const auto& item : items()) {
            EXPECT_TRUE(item->storedText().isEmpty());
            EXPECT_TRUE(item->articleStateCache().isEmpty());
        }
    }
    writeBytes(library.path("Data/" + model::uuidText(items().front()->uuid())), "rewritten");
    FeedsManager again;
    {
        LibraryStorage storage(library.folder, sessions.factory());
        storage.load(again, LibraryStorage::ItemFilesLoad::inBackground);
    }
    testsupport::drainEvents();
    const auto front = FeedsManager::feedItems(again.feeds()).front();
    EXPECT_TRUE(front->areStoredFilesPending());
    EXPECT_TRUE(front->storedText().isEmpty());
    again.stopSubscriptions(again.feeds());
}

INSTANTIATE_TEST_SUITE_P(PoolThreads, ItemFilesBackgroundTest, ::testing::Values(1, 4));

} // namespace
