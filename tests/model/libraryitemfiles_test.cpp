#include <QFileInfo>
#include <gtest/gtest.h>

#include "librarytesthelpers.h"
#include "model/feedsmanager.h"
#include "model/librarystorage.h"
#include "model/statecachefile.h"
#include "model/uuidtext.h"

namespace {

class LibraryItemFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        item = FeedItem::create("Item", QUrl("https://example.org/item.xml"), 30, {}, {}, sessions.factory());
        feeds = {item};
    }
    QString itemPath(const QString& folder) const {
        return library.path(folder + "/" + model::uuidText(item->uuid()));
    }

    TemporaryLibrary library;
    FakeSessions sessions;
    FeedItemPtr item;
    std::vector<FeedPtr> feeds;
    LibraryStorage storage{library.folder};
};

TEST_F(LibraryItemFilesTest, StateCacheFilesAreTakenWholeOrNotAtAll) {
    const ArticleStateStore::StateCache before{{"Before&", 1}};
    struct Row {
        const char* fixture;
        bool accepted;
    };
    // An XML cache is read like a binary one; a non-integer value or another root
    // discards the file and keeps the cache in memory.
    for (const Row& row : {Row{"statecache-xml.plist", true}, Row{"statecache-real-value.plist", false},
                           Row{"statecache-root-array.plist", false}, Row{"legacy-mixed.plist", false}}) {
        SCOPED_TRACE(row.fixture);
        QFile::remove(itemPath("Caches"));
        QFile::copy(fixturePath(row.fixture), itemPath("Caches"));
        item->setArticleStateCache(before);
        storage.loadItemFiles(feeds);
        if (row.accepted) {
            const ArticleStateStore::StateCache expected{{"Read one&https://example.org/1", 1},
                                                         {"Unread one&", 0},
                                                         {"Odd&https://example.org/odd", 2}};
            EXPECT_EQ(item->articleStateCache(), expected);
        } else {
            EXPECT_EQ(item->articleStateCache(), before);
        }
    }
    writeBytes(itemPath("Caches"), "not a property list");
    storage.loadItemFiles(feeds);
    EXPECT_EQ(item->articleStateCache(), before);
}

TEST_F(LibraryItemFilesTest, LoadRemovesTheLeftoversOfKilledSavesOnly) {
    const QString uuid = model::uuidText(item->uuid());
    const QStringList leftovers{"Data/" + uuid + ".Ab12Cd", "Caches/" + uuid + ".000000",
                                "Feeds.newsdrop.xYz789", "Saved Articles.newsdrop.QQQQQQ"};
    // Names of other shapes are not ours to remove.
    const QStringList others{"Data/" + uuid.toLower() + ".Ab12Cd", "Images/" + uuid + ".Ab12C",
                             "Images/notes.Ab12Cd", "Feeds.newsdrop.bak", "Feeds.unreadable.newsdrop"};
    for (const QString& name : leftovers + others)
        writeBytes(library.path(name), "x");
    FeedsManager manager;
    storage.load(manager);
    for (const QString& name : leftovers)
        EXPECT_FALSE(QFileInfo::exists(library.path(name))) << name.toStdString();
    for (const QString& name : others)
        EXPECT_TRUE(QFileInfo::exists(library.path(name))) << name.toStdString();
}

TEST_F(LibraryItemFilesTest, ClearedIconKeepsItsFileUntilANewOneArrives) {
    item->setFeedImageData(QByteArray("old icon"));
    storage.saveItemFiles(feeds);
    item->setFeedImageData(std::nullopt);
    storage.saveItemFiles(feeds);
    EXPECT_EQ(fileBytes(itemPath("Images")), "old icon");
    storage.loadItemFiles(feeds);
    EXPECT_EQ(item->feedImageData(), QByteArray("old icon"));
}

TEST_F(LibraryItemFilesTest, EmptyDataIsWrittenAndMissingFilesChangeNothing) {
    storage.saveItemFiles(feeds);
    EXPECT_TRUE(QFileInfo::exists(itemPath("Data")));
    EXPECT_EQ(QFileInfo(itemPath("Data")).size(), 0);
    QFile::remove(itemPath("Data"));
    QFile::remove(itemPath("Caches"));
    item->setData("kept");
    item->setArticleStateCache({{"kept&", 1}});
    storage.loadItemFiles(feeds);
    EXPECT_EQ(item->data(), "kept");
    EXPECT_EQ(item->articleStateCache().size(), 1);
}

TEST_F(LibraryItemFilesTest, RemoveItemFilesDeletesOneItemOrEveryVisibleEntry) {
    auto other =
        FeedItem::create("Other", QUrl("https://example.org/other.xml"), 30, {}, {}, sessions.factory());
    item->setFeedImageData(QByteArray("icon"));
    other->setFeedImageData(QByteArray("icon"));
    storage.saveItemFiles({item, other});
    writeBytes(library.path("Data/.hidden"), "hidden");

    storage.removeItemFiles(item);
    for (const char* folder : {"Data", "Caches", "Images"}) {
        EXPECT_FALSE(QFileInfo::exists(itemPath(folder))) << folder;
        EXPECT_TRUE(QFileInfo::exists(library.path(QString(folder) + "/" + model::uuidText(other->uuid()))))
            << folder;
    }

    storage.removeItemFiles(nullptr);
    EXPECT_EQ(library.entries("Data"), QStringList{".hidden"});
    EXPECT_TRUE(library.entries("Caches").isEmpty());
    EXPECT_TRUE(library.entries("Images").isEmpty());
    storage.saveItemFiles(feeds);
    EXPECT_TRUE(QFileInfo::exists(itemPath("Data")));
}

TEST_F(LibraryItemFilesTest, DataPathThatIsAFileFailsQuietly) {
    QDir(library.path("Data")).removeRecursively();
    writeBytes(library.path("Data"), "a file");
    model::createLibraryFolders(library.folder);
    EXPECT_TRUE(QFileInfo(library.path("Data")).isFile());
    item->setData("text");
    storage.saveItemFiles(feeds);
    EXPECT_EQ(fileBytes(library.path("Data")), "a file");
    EXPECT_TRUE(QFileInfo::exists(itemPath("Caches")));
}

TEST(StateCacheFile, RoundTripsInBinaryForm) {
    const ArticleStateStore::StateCache cache{
        {"Title & more&https://example.org/?a=1&b=2", 1}, {"&", 0}, {"é&", -1}};
    const auto bytes = statecachefile::encode(cache);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->startsWith("bplist00"));
    EXPECT_EQ(statecachefile::decode(*bytes), cache);
}

} // namespace

// Validators go with the feed text they came with: a text changed or written without
// them (by a build that does not know them) leaves them unread.
TEST_F(LibraryItemFilesTest, ValidatorsAreReadOnlyWithTheTextTheyCameWith) {
    const VellumValidators validators{"\"v1\"", "Mon, 14 Dec 2026 09:00:00 GMT"};
    item->setData("<rss>stored</rss>");
    item->setValidators(validators);
    storage.saveItemFiles(feeds);
    ASSERT_TRUE(QFileInfo::exists(itemPath("Data") + ".validators"));
    struct Row {
        const char* name;
        QByteArray dataOnDisk;
        std::optional<VellumValidators> expected;
    };
    for (const Row& row : {Row{"the same text", "<rss>stored</rss>", validators},
                           Row{"another text of the same size", "<rss>Stored</rss>", std::nullopt},
                           Row{"an empty text", "", std::nullopt}}) {
        SCOPED_TRACE(row.name);
        QFile data(itemPath("Data"));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly | QIODevice::Truncate));
        data.write(row.dataOnDisk);
        data.close();
        auto loaded = FeedItem::create("Item", item->vellumSession().url(), 30, {}, {}, sessions.factory());
        loaded->setUuid(item->uuid());
        storage.loadItemFiles({loaded});
        EXPECT_EQ(loaded->validators(), row.expected.value_or(VellumValidators{}));
    }
    storage.removeItemFiles(item);
    EXPECT_FALSE(QFileInfo::exists(itemPath("Data") + ".validators"));
}
