#include <QFileInfo>
#include <gtest/gtest.h>

#include "librarytesthelpers.h"
#include "model/feedsmanager.h"
#include "model/librarystorage.h"
#include "model/statecachefile.h"
#include "model/uuidtext.h"
#include "support/stdoutcapture.h"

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

// A damaged read-state file gives what can be read of it; the file itself is kept
// aside under "<uuid>.unreadable" with one printed line, and the next save writes what
// was read in its place.
TEST_F(LibraryItemFilesTest, DamagedStateCacheFilesGiveWhatCanBeReadAndAreKeptAside) {
    const ArticleStateStore::StateCache before{{"Before&", 1}};
    const ArticleStateStore::StateCache written{{"Read&https://example.org/r", 1}, {"Unread&", 0}};
    const QByteArray ownFile = *statecachefile::encode(written);
    struct Row {
        const char* what;
        QByteArray bytes;
        std::optional<ArticleStateStore::StateCache> read; // none: the cache stays as it was
        bool damaged;
    };
    const Row rows[] = {
        // An XML cache is read like a binary one.
        {"xml", fileBytes(fixturePath("statecache-xml.plist")),
         ArticleStateStore::StateCache{
             {"Read one&https://example.org/1", 1}, {"Unread one&", 0}, {"Odd&https://example.org/odd", 2}},
         false},
        // One value of another type costs that value alone.
        {"real value", fileBytes(fixturePath("statecache-real-value.plist")),
         ArticleStateStore::StateCache{{"Good&", 1}}, true},
        {"root is an array", fileBytes(fixturePath("statecache-root-array.plist")), std::nullopt, true},
        {"legacy library", fileBytes(fixturePath("legacy-mixed.plist")), std::nullopt, true},
        {"no property list", "not a property list", std::nullopt, true},
        // A save cut short keeps the states written before the cut.
        {"last byte missing", ownFile.chopped(1), written, true},
        {"cut after the first state", ownFile.first(ownFile.indexOf("Unread&") - 1),
         ArticleStateStore::StateCache{{"Read&https://example.org/r", 1}}, true},
        {"cut inside the first key", ownFile.first(ownFile.indexOf("Read&") + 2), std::nullopt, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (const QString& name : library.entries("Caches"))
            QFile::remove(library.path("Caches/" + name));
        writeBytes(itemPath("Caches"), row.bytes);
        item->setArticleStateCache(before);
        LibraryStorage fresh(library.folder);
        testsupport::StdoutCapture output;
        fresh.loadItemFiles(feeds);
        const QString printed = output.text();
        EXPECT_EQ(item->articleStateCache(), row.read.value_or(before));
        if (!row.damaged) {
            EXPECT_EQ(printed, "");
            EXPECT_EQ(library.entries("Caches"), QStringList{model::uuidText(item->uuid())});
            continue;
        }
        const QString kept = itemPath("Caches") + ".unreadable";
        EXPECT_EQ(printed, "Kept unreadable read states of \"Item\" as " + kept + "\n");
        EXPECT_EQ(fileBytes(kept), row.bytes);
        EXPECT_FALSE(QFileInfo::exists(itemPath("Caches")));
        EXPECT_TRUE(fresh.saveItemFiles(feeds));
        const auto saved = statecachefile::decode(fileBytes(itemPath("Caches")));
        EXPECT_TRUE(saved.complete);
        EXPECT_EQ(saved.cache, row.read.value_or(before));
        EXPECT_EQ(fileBytes(kept), row.bytes);
    }
}

// A feed text that cannot be read (here: a folder in its place) is kept aside the same
// way, and the next save writes the text in memory.
TEST_F(LibraryItemFilesTest, UnreadableDataFileIsKeptAside) {
    QDir().mkpath(itemPath("Data"));
    item->setStoredText("in memory");
    LibraryStorage fresh(library.folder);
    testsupport::StdoutCapture output;
    fresh.loadItemFiles(feeds);
    EXPECT_EQ(output.text(),
              "Kept unreadable feed text of \"Item\" as " + itemPath("Data") + ".unreadable\n");
    EXPECT_EQ(item->storedText().read(), "in memory");
    EXPECT_TRUE(QFileInfo(itemPath("Data") + ".unreadable").isDir());
    EXPECT_TRUE(fresh.saveItemFiles(feeds));
    EXPECT_EQ(fileBytes(itemPath("Data")), "in memory");
}

TEST_F(LibraryItemFilesTest, LoadRemovesTheLeftoversOfKilledSavesOnly) {
    const QString uuid = model::uuidText(item->uuid());
    const QStringList leftovers{"Data/" + uuid + ".Ab12Cd",
                                "Data/" + uuid + ".validators.Zz99Yy",
                                "Caches/" + uuid + ".000000",
                                "Images/" + uuid + ".searched.Zz09Yy",
                                "Feeds.newsdrop.xYz789",
                                "Saved Articles.newsdrop.QQQQQQ",
                                "Data/" + uuid + ".parsedfeed.a1B2c3"};
    // Names of other shapes are not ours to remove, nor are the files kept beside a text.
    const QStringList others{"Data/" + uuid.toLower() + ".Ab12Cd",
                             "Images/" + uuid + ".Ab12C",
                             "Images/notes.Ab12Cd",
                             "Feeds.newsdrop.bak",
                             "Feeds.unreadable.newsdrop",
                             "Data/" + uuid + ".validators",
                             "Data/" + uuid + ".parsedfeed",
                             "Images/" + uuid + ".searched"};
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
    EXPECT_TRUE(storage.saveItemFiles(feeds));
    item->setFeedImageData(std::nullopt);
    EXPECT_TRUE(storage.saveItemFiles(feeds));
    EXPECT_EQ(fileBytes(itemPath("Images")), "old icon");
    storage.loadItemFiles(feeds);
    EXPECT_EQ(item->feedImageData(), QByteArray("old icon"));
}

// A start does not search again for an icon it has, nor for one a site answered it
// does not have: the icon's file time and the date of a search that found none are kept.
TEST_F(LibraryItemFilesTest, IconSearchesAreRememberedAcrossStarts) {
    const QString searchedPath = itemPath("Images") + ".searched";
    const auto loadFresh = [&] {
        item->setFeedImageDataLastDiscoveryDate(std::nullopt);
        LibraryStorage(library.folder).loadItemFiles(feeds);
        return item->feedImageDataLastDiscoveryDate();
    };

    item->handleMissingIcon();
    const QDateTime searched = *item->feedImageDataLastDiscoveryDate();
    EXPECT_TRUE(storage.saveItemFiles(feeds));
    const auto loaded = loadFresh();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->toSecsSinceEpoch(), searched.toSecsSinceEpoch());
    EXPECT_FALSE(item->shouldFetchIcon(QDateTime::currentDateTimeUtc()));
    EXPECT_TRUE(item->shouldFetchIcon(searched.addDays(8)));

    struct Row {
        const char* what;
        QByteArray bytes;
        bool dated;
    };
    const Row rows[] = {
        {"not a date", "soon", false},
        {"too long", QByteArray(2000, '1'), false},
        {"empty", "", false},
        {"ahead of the clock", "2999-01-01T00:00:00Z", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        writeBytes(searchedPath, row.bytes);
        const auto date = loadFresh();
        EXPECT_EQ(date.has_value(), row.dated);
        if (date) {
            EXPECT_LE(*date, QDateTime::currentDateTimeUtc());
        }
    }

    // An icon on disk dates from its file, whatever the search file says.
    item->setFeedImageData(QByteArray("icon"));
    EXPECT_TRUE(storage.saveItemFiles(feeds));
    const QDateTime fileTime = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    QFile icon(itemPath("Images"));
    ASSERT_TRUE(icon.open(QIODevice::ReadWrite));
    ASSERT_TRUE(icon.setFileTime(fileTime, QFileDevice::FileModificationTime));
    icon.close();
    EXPECT_EQ(loadFresh(), fileTime);
    EXPECT_FALSE(item->shouldFetchIcon(QDateTime::currentDateTimeUtc()));

    storage.removeItemFiles(item);
    EXPECT_FALSE(QFileInfo::exists(searchedPath));
    EXPECT_FALSE(QFileInfo::exists(itemPath("Images")));
}

TEST_F(LibraryItemFilesTest, EmptyDataIsWrittenAndMissingFilesChangeNothing) {
    EXPECT_TRUE(storage.saveItemFiles(feeds));
    EXPECT_TRUE(QFileInfo::exists(itemPath("Data")));
    EXPECT_EQ(QFileInfo(itemPath("Data")).size(), 0);
    QFile::remove(itemPath("Data"));
    QFile::remove(itemPath("Caches"));
    item->setStoredText("kept");
    item->setArticleStateCache({{"kept&", 1}});
    storage.loadItemFiles(feeds);
    EXPECT_EQ(item->storedText().read(), "kept");
    EXPECT_EQ(item->articleStateCache().size(), 1);
}

TEST_F(LibraryItemFilesTest, RemoveItemFilesDeletesOneItemOrEveryVisibleEntry) {
    auto other =
        FeedItem::create("Other", QUrl("https://example.org/other.xml"), 30, {}, {}, sessions.factory());
    item->setFeedImageData(QByteArray("icon"));
    other->setFeedImageData(QByteArray("icon"));
    EXPECT_TRUE(storage.saveItemFiles({item, other}));
    writeBytes(library.path("Data/.hidden"), "hidden");

    storage.removeItemFiles(item);
    for (const char* folder : {"Data", "Caches", "Images"}) {
        EXPECT_FALSE(QFileInfo::exists(itemPath(folder))) << folder;
        EXPECT_TRUE(QFileInfo::exists(library.path(QString(folder) + "/" + model::uuidText(other->uuid()))))
            << folder;
    }

    item->setStoredText("<rss>written</rss>");
    EXPECT_TRUE(storage.saveItemFiles({item, other}));
    storage.removeItemFiles(nullptr);
    EXPECT_TRUE(item->storedText().isEmpty()) << "a text only its file had went with it";
    EXPECT_EQ(library.entries("Data"), QStringList{".hidden"});
    EXPECT_TRUE(library.entries("Caches").isEmpty());
    EXPECT_TRUE(library.entries("Images").isEmpty());
    EXPECT_TRUE(storage.saveItemFiles(feeds));
    EXPECT_TRUE(QFileInfo::exists(itemPath("Data")));
}

TEST_F(LibraryItemFilesTest, DataPathThatIsAFileIsReportedAndTheOtherFilesWritten) {
    QDir(library.path("Data")).removeRecursively();
    writeBytes(library.path("Data"), "a file");
    model::createLibraryFolders(library.folder);
    EXPECT_TRUE(QFileInfo(library.path("Data")).isFile());
    item->setStoredText("text");
    testsupport::StdoutCapture output;
    EXPECT_FALSE(storage.saveItemFiles(feeds));
    EXPECT_TRUE(output.text().startsWith("Could not write the files of 1 subscription, error: "))
        << output.text().toStdString();
    EXPECT_EQ(fileBytes(library.path("Data")), "a file");
    EXPECT_TRUE(QFileInfo::exists(itemPath("Caches")));
    EXPECT_EQ(item->storedText().held(), "text") << "a text not written stays in memory";
}

// Once written, a text is no longer held: its file has it. Later saves leave that file
// and its validators as they are (never an empty text over them), a save into another
// folder copies the text from there, and a fresh load finds it.
TEST_F(LibraryItemFilesTest, AWrittenTextStaysInItsFileOnly) {
    const QByteArray text = "<rss>written</rss>";
    item->setStoredText(text);
    item->setValidators({"\"v1\"", {}});
    ASSERT_TRUE(storage.saveItemFiles(feeds));
    EXPECT_TRUE(item->storedText().held().isEmpty());
    EXPECT_EQ(item->storedText().read(), text);
    const QByteArray validators = fileBytes(itemPath("Data") + ".validators");
    ASSERT_FALSE(validators.isEmpty());

    // A read mark: the next save takes the subscription again.
    item->setArticleStateCache({{"Read&", 1}});
    ASSERT_TRUE(storage.saveItemFiles(feeds));
    EXPECT_EQ(fileBytes(itemPath("Data")), text);
    EXPECT_EQ(fileBytes(itemPath("Data") + ".validators"), validators);
    EXPECT_EQ(statecachefile::decode(fileBytes(itemPath("Caches"))).cache.size(), 1);

    TemporaryLibrary other;
    ASSERT_TRUE(LibraryStorage(other.folder).saveItemFiles(feeds));
    EXPECT_EQ(fileBytes(other.path("Data/" + model::uuidText(item->uuid()))), text);

    auto loaded = FeedItem::create("Item", item->vellumSession().url(), 30, {}, {}, sessions.factory());
    loaded->setUuid(item->uuid());
    LibraryStorage(library.folder).loadItemFiles({loaded});
    EXPECT_TRUE(loaded->storedText().held().isEmpty());
    EXPECT_EQ(loaded->storedText().read(), text);
    EXPECT_EQ(loaded->validators().entityTag, "\"v1\"");
}

// Only the text a save wrote leaves memory: one that came while it ran stays held and
// is written by the next save.
TEST_F(LibraryItemFilesTest, ATextNewerThanTheSaveStaysHeld) {
    FeedsManager manager;
    manager.appendFeeds(feeds);
    item->setStoredText("<rss>old</rss>");
    const auto job = storage.prepareSave(manager);
    item->setStoredText("<rss>new</rss>");
    job->run();
    EXPECT_TRUE(storage.finishSave(*job));
    EXPECT_EQ(fileBytes(itemPath("Data")), "<rss>old</rss>");
    EXPECT_EQ(item->storedText().held(), "<rss>new</rss>");
    EXPECT_TRUE(storage.save(manager));
    EXPECT_EQ(fileBytes(itemPath("Data")), "<rss>new</rss>");
    EXPECT_TRUE(item->storedText().held().isEmpty());
    manager.stopSubscriptions(manager.feeds());
}

TEST(StateCacheFile, RoundTripsInBinaryForm) {
    const ArticleStateStore::StateCache cache{
        {"Title & more&https://example.org/?a=1&b=2", 1}, {"&", 0}, {"é&", -1}};
    const auto bytes = statecachefile::encode(cache);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->startsWith("bplist00"));
    const auto decoded = statecachefile::decode(*bytes);
    EXPECT_TRUE(decoded.complete);
    EXPECT_EQ(decoded.cache, cache);
}

} // namespace

// Validators go with the feed text they came with: a text changed or written without
// them (by a build that does not know them) leaves them unread.
TEST_F(LibraryItemFilesTest, ValidatorsAreReadOnlyWithTheTextTheyCameWith) {
    const VellumValidators validators{"\"v1\"", "Mon, 14 Dec 2026 09:00:00 GMT"};
    item->setStoredText("<rss>stored</rss>");
    item->setValidators(validators);
    ASSERT_TRUE(storage.saveItemFiles(feeds));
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

// A text's parsed form stands in for the text at load only while it is the form of
// that very text: damaged, older than the text, or beside a text rewritten since (by
// a build that does not know it), it is passed over and the text read as before.
TEST_F(LibraryItemFilesTest, AParsedFormIsUsedOnlyWithItsOwnText) {
    const QByteArray text = "<rss>two articles</rss>";
    auto feed = std::make_shared<VellumFeed>(VellumFeedKind::rss);
    feed->setTitle("Stored");
    for (const char* title : {"one", "two"}) {
        auto entry = std::make_shared<VellumEntry>();
        entry->setTitle(title);
        entry->insertLink(makeVellumLink(QUrl(QStringLiteral("https://example.org/") + title),
                                         VellumLinkRelation::alternate));
        feed->entries().push_back(entry);
    }
    static_cast<FakeFeedSession&>(item->vellumSession()).setFeed(feed);
    item->setStoredText(text);
    item->setValidators({"\"v1\"", {}});
    item->setArticleStateCache({{"two&https://example.org/two", 1}});
    ASSERT_TRUE(storage.saveItemFiles(feeds));
    const QString parsedPath = itemPath("Data") + ".parsedfeed";
    const QByteArray parsed = fileBytes(parsedPath);
    ASSERT_FALSE(parsed.isEmpty());

    const auto later = [](const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60), QFileDevice::FileModificationTime));
    };
    struct Row {
        const char* name;
        std::function<void()> change;
        bool usesParsedForm;
        QByteArray textRead;
        bool keepsValidators;
    };
    const QByteArray rewritten = "<rss>one article!</rss>";
    ASSERT_EQ(rewritten.size(), text.size());
    const Row rows[] = {
        {"as saved", [] {}, true, text, true},
        {"damaged", [&] { writeBytes(parsedPath, parsed.left(parsed.size() / 2)); }, false, text, true},
        {"written by another format", [&] { writeBytes(parsedPath, "NDPX" + parsed.mid(4)); }, false, text,
         true},
        {"older than its text", [&] { later(itemPath("Data")); }, false, text, true},
        {"beside a text rewritten since",
         [&] {
             writeBytes(itemPath("Data"), rewritten);
             later(itemPath("Data"));
         },
         false, rewritten, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeBytes(itemPath("Data"), text);
        writeBytes(parsedPath, parsed);
        row.change();
        auto loaded = FeedItem::create("Item", item->vellumSession().url(), 30, {}, {}, sessions.factory());
        loaded->setUuid(item->uuid());
        LibraryStorage(library.folder).loadItemFiles({loaded});
        ASSERT_EQ(loaded->articles().size(), row.usesParsedForm ? 2u : 0u);
        if (row.usesParsedForm) {
            EXPECT_EQ(loaded->articles()[0]->entry()->title(), "one");
            EXPECT_EQ(loaded->articles()[1]->entry()->state(), VellumEntry::State::read);
            EXPECT_EQ(loaded->vellumSession().feed()->title(), "Stored");
        }
        EXPECT_EQ(loaded->storedText().read(), row.textRead);
        EXPECT_EQ(loaded->validators().entityTag, row.keepsValidators ? "\"v1\"" : "");
    }
}

// A text written again gets its parsed form written again, even with the same bytes: a
// text loaded through its parsed form was not read, so the same text arriving again is
// written, and a form left as it was would be older than it.
TEST_F(LibraryItemFilesTest, ATextWrittenAgainGetsItsParsedFormAgain) {
    const QByteArray text = "<rss>same</rss>";
    auto feed = std::make_shared<VellumFeed>(VellumFeedKind::rss);
    auto entry = std::make_shared<VellumEntry>();
    entry->setTitle("same");
    feed->entries().push_back(entry);
    static_cast<FakeFeedSession&>(item->vellumSession()).setFeed(feed);
    item->setStoredText(text);
    ASSERT_TRUE(storage.saveItemFiles(feeds));
    const auto load = [&](LibraryStorage& into) {
        auto loaded = FeedItem::create("Item", item->vellumSession().url(), 30, {}, {}, sessions.factory());
        loaded->setUuid(item->uuid());
        into.loadItemFiles({loaded});
        return loaded;
    };
    LibraryStorage second(library.folder);
    const FeedItemPtr loaded = load(second);
    ASSERT_EQ(loaded->articles().size(), 1u);

    // The same text comes again, a second later.
    QFile data(itemPath("Data"));
    ASSERT_TRUE(data.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        data.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-1), QFileDevice::FileModificationTime));
    QFile parsed(itemPath("Data") + ".parsedfeed");
    ASSERT_TRUE(parsed.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        parsed.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-1), QFileDevice::FileModificationTime));
    loaded->setStoredText(text);
    ASSERT_TRUE(second.saveItemFiles({loaded}));
    LibraryStorage third(library.folder);
    EXPECT_EQ(load(third)->articles().size(), 1u) << "the parsed form is older than its text";
}
