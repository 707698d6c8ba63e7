/*
 * Tests how LibraryStorage saves a tree of groups, separators and subscriptions into a library
 * folder and loads it back, along with each subscription's stored text, read-state cache and
 * image. Library files that are foreign, damaged, cyclic, too deep, truncated or oversized load
 * whatever can be read, print what was left out, and are moved aside under a free backup name
 * before the next write replaces them. Further cases cover a save prepared from a copy of the tree
 * and finished later, and when an empty tree may or may not write a file. Each test works in a
 * temporary library folder with fake sessions, and prints are checked by capturing standard
 * output.
 */
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

#include "librarytesthelpers.h"
#include "model/feedseparator.h"
#include "model/feedsmanager.h"
#include "model/groupnesting.h"
#include "model/librarystorage.h"
#include "model/statecachefile.h"
#include "model/uuidtext.h"
#include "platform/archive/keyedarchiver.h"
#include "platform/archive/plistlimits.h"
#include "recordingdelegate.h"
#include "platform/logging.h"
#include "support/debugcategory.h"
#include "support/stdoutcapture.h"

namespace {

using testsupport::StdoutCapture;

// Fixture shared by the plain and parameterised tests. Each test starts from an empty temporary
// folder, so the first install or save decides what the library holds.
class LibraryStorageTest : public ::testing::Test {
  protected:
    // The default rate of 30 is the "|30|" that describeFeeds prints for subscriptions built
    // without one.
    FeedItemPtr makeItem(const QString& name, const QString& url, qint64 rate = 30,
                         const QString& user = {}) {
        return FeedItem::create(name, QUrl(url), rate, user, QString(), sessions.factory());
    }
    // Each call builds a new storage on the same folder. Tests whose save depends on what was
    // loaded keep one returned storage for both steps, as the backup and empty-library tests do.
    LibraryStorage storage() { return LibraryStorage(library.folder, sessions.factory()); }
    // A fresh manager loaded from the library folder, as at the next start.
    std::vector<FeedPtr> reload() {
        FeedsManager manager;
        auto fresh = storage();
        fresh.load(manager);
        return manager.feeds();
    }
    // A start that loads the folder, after which the user adds one subscription and the
    // library is saved. Printed lines are dropped.
    void loadAddAndSave(const QString& name) {
        FeedsManager manager;
        auto store = storage();
        // Loading an unreadable file prints why; the capture keeps those lines out of the test
        // log.
        StdoutCapture output;
        store.load(manager);
        manager.appendFeeds({makeItem(name, "https://example.org/" + name.toLower() + ".xml")});
        EXPECT_TRUE(store.save(manager));
    }
    void installLibraryFile(const QString& fixture) {
        // QFile::copy does not overwrite an existing file, so this must run before anything writes
        // Feeds.newsdrop in the same test.
        QFile::copy(fixturePath(fixture), library.path(QStringLiteral("Feeds.newsdrop")));
    }

    TemporaryLibrary library;
    FakeSessions sessions;
};

// A round trip through a nested tree, checking the archive's form, parent links, item fields and
// the per-subscription files.
TEST_F(LibraryStorageTest, SavedTreeLoadsBackWithItsFiles) {
    FeedsManager manager;
    auto first = makeItem("First", "https://example.org/first.xml", 15, "reader");
    first->setStoredText("<rss/>");
    first->setArticleStateCache({{"A&https://example.org/a", 1}, {"B&", 0}});
    first->setFeedImageData(QByteArray("\x89PNG", 4));
    auto inner = std::make_shared<FeedGroup>("Inner");
    auto nested = makeItem("Nested", "https://example.org/nested.xml", 60);
    inner->insertChild(nested, 0);
    inner->insertChild(std::make_shared<FeedSeparator>(), 1);
    auto outer = std::make_shared<FeedGroup>("Outer");
    outer->insertChild(inner, 0);
    outer->insertChild(makeItem("Second", "https://example.org/second.xml?a=1&b=%C3%A9"), 1);
    manager.setFeeds({first, std::make_shared<FeedSeparator>(), outer});
    EXPECT_TRUE(storage().save(manager));
    // Saving must leave the live tree's parent links as they were.
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(inner->parent(), outer);
    const QByteArray archive = fileBytes(library.path("Feeds.newsdrop"));
    // The library is written as a binary property list, whose header is "bplist00".
    EXPECT_TRUE(archive.startsWith("bplist00"));
    EXPECT_TRUE(archive.contains("Newsdrop.FeedItem"));
    // Only the username is archived; no password field reaches the file.
    EXPECT_FALSE(archive.contains("password"));

    const auto loaded = reload();
    // describeFeeds writes name|rate|user for a subscription, "---" for a separator and "[name:
    // children]" for a group.
    EXPECT_EQ(describeFeeds(loaded), "First|15|reader, ---, [Outer: [Inner: Nested|60|, ---], Second|30|]");
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0]->parent(), nullptr);
    const auto loadedFirst = std::dynamic_pointer_cast<FeedItem>(loaded[0]);
    EXPECT_EQ(loadedFirst->uuid(), first->uuid());
    EXPECT_EQ(loadedFirst->vellumSession().url(), first->vellumSession().url());
    EXPECT_EQ(loadedFirst->storedText().read(), "<rss/>");
    EXPECT_EQ(loadedFirst->articleStateCache(), first->articleStateCache());
    EXPECT_EQ(loadedFirst->feedImageData(), first->feedImageData());
    const auto loadedOuter = std::dynamic_pointer_cast<FeedGroup>(loaded[2]);
    const auto loadedInner = std::dynamic_pointer_cast<FeedGroup>(loadedOuter->feeds()[0]);
    EXPECT_EQ(loadedInner->parent(), loadedOuter);
    EXPECT_EQ(loadedInner->feeds()[0]->parent(), loadedInner);
    const auto second = std::dynamic_pointer_cast<FeedItem>(loadedOuter->feeds()[1]);
    EXPECT_EQ(second->vellumSession().url().toString(QUrl::FullyEncoded),
              "https://example.org/second.xml?a=1&b=%C3%A9");
    // Read states go to Caches/<uuid> as a binary property list. Only the first item has image
    // data, so Images holds exactly one file.
    EXPECT_TRUE(fileBytes(library.path("Caches/" + model::uuidText(first->uuid()))).startsWith("bplist00"));
    EXPECT_EQ(library.entries("Images"), QStringList{model::uuidText(first->uuid())});
}

// The manager's delegate must reach nested subscriptions too, not only those at the top level.
TEST_F(LibraryStorageTest, LoadGivesEverySubscriptionTheLibrarysDelegate) {
    FeedsManager saved;
    auto group = std::make_shared<FeedGroup>("Group");
    group->insertChild(makeItem("Nested", "https://example.org/nested.xml"), 0);
    saved.setFeeds({makeItem("Top", "https://example.org/top.xml"), group});
    EXPECT_TRUE(storage().save(saved));

    auto dispatcher = std::make_shared<RecordingDelegate>();
    FeedsManager manager(dispatcher);
    storage().load(manager);
    const auto items = FeedsManager::feedItems(manager.feeds());
    ASSERT_EQ(items.size(), 2u);
    for (const auto& item : items)
        EXPECT_EQ(item->delegate(), dispatcher) << item->name().toStdString();
}

// The 126 upper groups of the 400 in "deep-nesting.newsdrop", each inside the previous one.
const std::string& deepNestingTree() {
    // Static, so the pointer that c_str() hands to the parameter table below stays valid for the
    // whole run. The loop opens one group per level from 399 down to 274, 126 groups when
    // maximumGroupNesting is 126, and the closing brackets then balance them.
    static const std::string tree = [] {
        QString text;
        for (int level = 399; level > 399 - model::maximumGroupNesting; --level)
            text += QStringLiteral("[level %1: ").arg(level);
        return (text + QString(model::maximumGroupNesting, QLatin1Char(']'))).toStdString();
    }();
    return tree;
}

struct LibraryFixtureCase {
    const char* file;
    const char* tree;
    const char* message; // printed text, or "" for none
    // Set for files that load only in part or not at all: the next save must keep the original
    // bytes aside as Feeds.unreadable.newsdrop.
    bool unreadable;
};

class LibraryFixtures : public LibraryStorageTest,
                        public ::testing::WithParamInterface<LibraryFixtureCase> {};

TEST_P(LibraryFixtures, LoadAsExpectedAndKeepWhatCannotBeRead) {
    const auto& row = GetParam();
    installLibraryFile(row.file);
    // Kept so the backup can be compared byte for byte after the save.
    const QByteArray original = fileBytes(library.path("Feeds.newsdrop"));
    FeedsManager manager;
    auto store = storage();
    QString loadPrinted;
    {
        StdoutCapture output;
        store.load(manager);
        loadPrinted = output.text();
    }
    // A group decoded before the archive was refused prints its removal first.
    if (*row.message)
        EXPECT_TRUE(loadPrinted.contains(row.message)) << loadPrinted.toStdString();
    else
        EXPECT_FALSE(loadPrinted.contains("Could not")) << loadPrinted.toStdString();
    EXPECT_EQ(describeFeeds(manager.feeds()), row.tree);
    // Readable files stop here; only unreadable ones go on to the backup checks.
    if (!row.unreadable)
        return;

    // Gives the save something new to write, so the kept file and the new library can both be
    // checked.
    manager.appendFeeds({makeItem("New", "https://example.org/new.xml")});
    QString printed;
    {
        StdoutCapture output;
        EXPECT_TRUE(store.save(manager));
        printed = output.text();
    }
    const QString backup = library.path("Feeds.unreadable.newsdrop");
    EXPECT_TRUE(printed.contains("Kept unreadable library as " + backup)) << printed.toStdString();
    EXPECT_EQ(fileBytes(backup), original);
    // The reloaded library is whatever part was readable followed by the new subscription; an
    // empty tree leaves "New|30|" alone.
    EXPECT_EQ(describeFeeds(reload()),
              QString(row.tree).isEmpty() ? QString("New|30|") : QString(row.tree) + ", New|30|");
}

INSTANTIATE_TEST_SUITE_P(
    Files, LibraryFixtures,
    ::testing::Values(
        // Foreign but valid: names without module prefix, XML form, odd group records.
        LibraryFixtureCase{"plain-class-names.newsdrop", "Plain|15|reader, ---, [Inner: No rate|30|]", "",
                           false},
        LibraryFixtureCase{"xml-form.newsdrop", "Xml|60|", "", false},
        // Records that lose entries load what they can; the file is kept before a write.
        LibraryFixtureCase{"odd-group-records.newsdrop", "[: ---, Kept|5|], [Not an array: ]",
                           "Could not read all of the library, skipped entry 1 of group \"\"", true},
        // Roots that are no group load nothing and print nothing, but are not overwritten.
        LibraryFixtureCase{"root-is-array.newsdrop", "", "", true},
        LibraryFixtureCase{"root-is-item.newsdrop", "", "", true},
        // A damaged entry costs that entry alone: every other subscription and group loads.
        LibraryFixtureCase{"damaged-entries.newsdrop",
                           "First|5|, [Kept group: Inner|5|, Inner two|5|], [Loop: ], Last|5|",
                           "Could not read all of the library, skipped an element of a list (unknown class: "
                           "class \"Evil.Payload\" is unknown)",
                           true},
        LibraryFixtureCase{"unknown-class.newsdrop", "",
                           "Could not read all of the library, skipped an element of a list (unknown class",
                           true},
        LibraryFixtureCase{"cyclic.newsdrop", "",
                           "Could not read all of the library, skipped an element of a list (reference cycle",
                           true},
        // Read down to the depth cap, and flattened to what the writer can write.
        LibraryFixtureCase{"deep-nesting.newsdrop", deepNestingTree().c_str(),
                           "Could not read all of the library, skipped the entries of group \"level 273\"",
                           true},
        // No property list at all ends in the unarchive message.
        LibraryFixtureCase{"truncated.newsdrop", "", "Could not unarchive feeds, error: ", true}),
    [](const auto& testInfo) {
        // Test names may hold only letters, digits and underscores, so the extension and hyphens
        // are dropped: "plain-class-names.newsdrop" becomes "plainclassnames".
        QString name = QString::fromLatin1(testInfo.param.file).section('.', 0, 0);
        return name.remove('-').toStdString();
    });

TEST_F(LibraryStorageTest, EveryLeftOutPartIsPrinted) {
    installLibraryFile("odd-group-records.newsdrop");
    FeedsManager manager;
    StdoutCapture output;
    storage().load(manager);
    // Only the skip lines are counted; other printed lines are ignored.
    const QStringList lines = output.text().split('\n').filter("Could not read all of the library, skipped ");
    // The stray text, the list that is text, and four subscriptions without name or address.
    EXPECT_EQ(lines.size(), 6) << output.text().toStdString();
    EXPECT_TRUE(output.text().contains("skipped the entries of group \"Not an array\""));
}

// One damaged key name hits every record, since binary lists store each key once.
TEST_F(LibraryStorageTest, DamagedKeyNamesAreNotTakenForAnEmptyLibrary) {
    FeedsManager manager;
    manager.setFeeds({makeItem("One", "https://example.org/one.xml"), std::make_shared<FeedGroup>("Group")});
    EXPECT_TRUE(storage().save(manager));
    const QByteArray saved = fileBytes(library.path("Feeds.newsdrop"));
    for (const QByteArray key : {"groupList", "feedURL", "feedRefreshrate"}) {
        SCOPED_TRACE(key.constData());
        QByteArray damaged = saved;
        QByteArray other = key;
        // Flips the lowest bit of the second byte, so "groupList" becomes "gsoupList". The length
        // stays the same, which keeps every offset in the binary list valid and damages only the
        // key name.
        other[1] = char(other[1] ^ 0x01);
        ASSERT_TRUE(damaged.contains(key));
        damaged.replace(key, other);
        // Removing the previous row's backup makes each row's copy land under the plain backup
        // name rather than a numbered one.
        QFile::remove(library.path("Feeds.unreadable.newsdrop"));
        writeBytes(library.path("Feeds.newsdrop"), damaged);
        loadAddAndSave("Added");
        // A damaged key must count as an unreadable library that is kept, not as an empty one that
        // the new save simply replaces.
        EXPECT_EQ(fileBytes(library.path("Feeds.unreadable.newsdrop")), damaged);
    }
}

// U+0000 and a leading U+FEFF survive in names and read-state keys; two keys that
// differ only by a U+0000 keep a state each.
TEST_F(LibraryStorageTest, TextsSurviveALoadAndSave) {
    const QString bom = QString(QChar(0xFEFF));
    const QString nul = QString(QChar(0));
    FeedsManager manager;
    auto item = makeItem(bom + "Marked" + nul + " name", "https://example.org/a.xml", 30, bom + "user");
    const ArticleStateStore::StateCache cache{
        {bom + "Title" + nul + "&", 1}, {bom + "Title&", 0}, {"A" + nul + "B&", 1}, {"AB&", 0}};
    item->setArticleStateCache(cache);
    auto group = std::make_shared<FeedGroup>(bom + "Group");
    group->insertChild(item, 0);
    manager.setFeeds({group});
    StdoutCapture output;
    EXPECT_TRUE(storage().save(manager));
    // Saving these texts must not print any failure.
    EXPECT_FALSE(output.text().contains("Could not")) << output.text().toStdString();
    const auto loaded = reload();
    EXPECT_EQ(describeFeeds(loaded),
              "[" + bom + "Group: " + bom + "Marked" + nul + " name|30|" + bom + "user]");
    const auto items = FeedsManager::feedItems(loaded);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->articleStateCache(), cache);
}

TEST_F(LibraryStorageTest, PlainClassNamesKeepTheStoredUuidOnlyWhenItParses) {
    installLibraryFile("plain-class-names.newsdrop");
    const auto items = FeedsManager::feedItems(reload());
    ASSERT_EQ(items.size(), 2u);
    // The first record's stored UUID parses and is kept as written.
    EXPECT_EQ(model::uuidText(items[0]->uuid()), "0F0E0D0C-0B0A-4908-8706-050403020100");
    // The second record's UUID does not parse, yet the item still receives one that is not null.
    EXPECT_FALSE(items[1]->uuid().isNull());
}

TEST_F(LibraryStorageTest, OversizedLibraryIsRefusedAndKept) {
    QFile big(library.path("Feeds.newsdrop"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte past the property-list size limit, so the load refuses the file before reading it.
    const qint64 size = platform::PlistLimits{}.maxBytes + 1;
    // resize fills the file with zero bytes; only its size matters here.
    ASSERT_TRUE(big.resize(size));
    big.close();
    FeedsManager manager;
    auto store = storage();
    StdoutCapture output;
    store.load(manager);
    EXPECT_TRUE(output.text().startsWith("Could not load library, error: ")) << output.text().toStdString();
    // The save moves the refused file aside whole. Since the loaded tree is empty, no new library
    // file is written in its place.
    EXPECT_TRUE(store.save(manager));
    EXPECT_EQ(QFileInfo(library.path("Feeds.unreadable.newsdrop")).size(), size);
    EXPECT_FALSE(QFileInfo::exists(library.path("Feeds.newsdrop")));
}

// Saves skip the tree's archive while it holds what was last written: each field it
// holds, changed between two saves of one storage, must still reach the file.
TEST_F(LibraryStorageTest, EveryTreeChangeReachesTheNextSave) {
    struct Row {
        const char* name;
        std::function<void(FeedsManager&, const FeedGroupPtr&, const FeedItemPtr&)> change;
        const char* expected;
    };
    const std::vector<Row> rows = {
        {"nothing", [](FeedsManager&, const FeedGroupPtr&, const FeedItemPtr&) {},
         "[Group: Item|30|], Other|30|"},
        {"item name",
         [](FeedsManager&, const FeedGroupPtr&, const FeedItemPtr& item) { item->setName("Renamed"); },
         "[Group: Renamed|30|], Other|30|"},
        {"rate", [](FeedsManager&, const FeedGroupPtr&, const FeedItemPtr& item) { item->setUpdateRate(60); },
         "[Group: Item|60|], Other|30|"},
        {"user",
         [](FeedsManager&, const FeedGroupPtr&, const FeedItemPtr& item) { item->setUsername("reader"); },
         "[Group: Item|30|reader], Other|30|"},
        {"group name",
         [](FeedsManager&, const FeedGroupPtr& group, const FeedItemPtr&) { group->setName("Moved"); },
         "[Moved: Item|30|], Other|30|"},
        {"move out of the group",
         [](FeedsManager& manager, const FeedGroupPtr& group, const FeedItemPtr& item) {
             manager.moveFeed(item, group, nullptr, 2);
         },
         "[Group: ], Other|30|, Item|30|"},
        {"separator",
         [](FeedsManager& manager, const FeedGroupPtr&, const FeedItemPtr&) {
             manager.insertFeed(std::make_shared<FeedSeparator>(), 1, nullptr);
         },
         "[Group: Item|30|], ---, Other|30|"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FeedsManager manager;
        auto item = makeItem("Item", "https://example.org/item.xml");
        auto group = std::make_shared<FeedGroup>("Group", std::vector<FeedPtr>{item});
        manager.setFeeds({group, makeItem("Other", "https://example.org/other.xml")});
        auto store = storage();
        // Saving twice leaves the storage holding what it last wrote, so the next save may skip
        // the archive; the change that follows must still reach the file.
        ASSERT_TRUE(store.save(manager));
        ASSERT_TRUE(store.save(manager));
        row.change(manager, group, item);
        ASSERT_TRUE(store.save(manager));
        EXPECT_EQ(describeFeeds(reload()).toStdString(), row.expected);
    }
}

// The tree is copied when a save is prepared and archived from the copy on the save's
// thread: changes made meanwhile wait for the next save, and the copy writes the bytes
// the live tree would.
TEST_F(LibraryStorageTest, SaveWritesTheTreeAsPreparedAndTheNextSaveTheChanges) {
    FeedsManager manager;
    auto item = makeItem("Item", "https://example.org/item.xml?a=1&b=%C3%A9", 15, "reader");
    auto other = makeItem("Other", "https://example.org/other.xml");
    auto group =
        std::make_shared<FeedGroup>("Group", std::vector<FeedPtr>{item, std::make_shared<FeedSeparator>(),
                                                                  std::make_shared<FeedGroup>("")});
    manager.setFeeds({group, other});
    auto store = storage();
    // The job holds a copy of the tree taken now; the three changes below are made after the copy
    // and must not appear in this save.
    const auto job = store.prepareSave(manager);
    item->setName("Renamed");
    group->setName("Moved");
    manager.removeFeed(other, nullptr);
    job->run();
    // finishSave completes the job after run() has archived the copy.
    ASSERT_TRUE(store.finishSave(*job));
    EXPECT_EQ(describeFeeds(reload()).toStdString(), "[Group: Item|15|reader, ---, [: ]], Other|30|");

    // A plain save then writes the changes that were held back.
    ASSERT_TRUE(store.save(manager));
    EXPECT_EQ(describeFeeds(reload()).toStdString(), "[Moved: Renamed|15|reader, ---, [: ]]");
    // The file must equal the archive of a root group named "__SAVED_FEED_GROUP__" holding the
    // live tree's top-level entries, showing that the copy and the live tree write the same bytes.
    const auto live = platform::KeyedArchiver::archive(
        platform::ArchiveValue::object(std::make_shared<FeedGroup>("__SAVED_FEED_GROUP__", manager.feeds())));
    ASSERT_TRUE(live.ok());
    EXPECT_EQ(fileBytes(library.path("Feeds.newsdrop")), live.value());
}

TEST_F(LibraryStorageTest, LibraryEmptiedByTheUserStaysEmpty) {
    FeedsManager manager;
    manager.setFeeds({makeItem("Gone", "https://example.org/gone.xml")});
    EXPECT_TRUE(storage().save(manager));

    FeedsManager next;
    auto store = storage();
    store.load(next);
    ASSERT_EQ(next.feeds().size(), 1u);
    // This storage loaded a library, so saving an empty tree must write that empty tree rather
    // than leave the old file on disk.
    next.setFeeds({});
    EXPECT_TRUE(store.save(next));
    EXPECT_EQ(reload().size(), 0u);
}

TEST_F(LibraryStorageTest, EmptyLibraryWritesNothingUnlessALibraryWasRead) {
    FeedsManager manager;
    // A storage that read no library writes no file for an empty tree.
    EXPECT_TRUE(storage().save(manager));
    EXPECT_FALSE(QFileInfo::exists(library.path("Feeds.newsdrop")));

    // After an unreadable file was kept aside there is nothing to empty.
    installLibraryFile("truncated.newsdrop");
    auto store = storage();
    StdoutCapture output;
    // The truncated file cannot be read. The save below moves it aside and, because the tree is
    // still empty, writes nothing in its place.
    store.load(manager);
    EXPECT_TRUE(store.save(manager));
    EXPECT_TRUE(QFileInfo::exists(library.path("Feeds.unreadable.newsdrop")));
    EXPECT_FALSE(QFileInfo::exists(library.path("Feeds.newsdrop")));
}

TEST_F(LibraryStorageTest, FirstStartPrintsTheLoadMessage) {
    FeedsManager manager;
    StdoutCapture output;
    storage().load(manager);
    // A missing library file goes down the same path as an unreadable one and prints the load
    // message.
    EXPECT_TRUE(output.text().startsWith("Could not load library, error: "));
    EXPECT_TRUE(manager.feeds().empty());
}

TEST_F(LibraryStorageTest, SecondBackupGetsAFreeName) {
    writeBytes(library.path("Feeds.unreadable.newsdrop"), "older backup");
    installLibraryFile("truncated.newsdrop");
    // The plain backup name is already taken, so the kept file goes to "Feeds.unreadable
    // 2.newsdrop" and the older backup is left untouched.
    loadAddAndSave("New");
    EXPECT_EQ(fileBytes(library.path("Feeds.unreadable.newsdrop")), "older backup");
    EXPECT_EQ(fileBytes(library.path("Feeds.unreadable 2.newsdrop")),
              fileBytes(fixturePath("truncated.newsdrop")));
}

TEST_F(LibraryStorageTest, WriteFailureIsPrintedAndItemFilesStillWritten) {
    // A directory at the library's path makes writing the library fail.
    QDir().mkpath(library.path("Feeds.newsdrop"));
    FeedsManager manager;
    auto item = makeItem("Item", "https://example.org/item.xml");
    item->setStoredText("text");
    manager.setFeeds({item});
    StdoutCapture output;
    // The failure is reported through the return value and a printed line, yet each subscription's
    // own files are still written.
    EXPECT_FALSE(storage().save(manager));
    EXPECT_TRUE(output.text().startsWith("Could not write Feeds Library, error: "));
    // The stored text is written as-is to Data/<uuid>.
    EXPECT_EQ(fileBytes(library.path("Data/" + model::uuidText(item->uuid()))), "text");
}

} // namespace
