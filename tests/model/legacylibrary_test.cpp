/*
 * Checks the import of a legacy "Feeds Library.newsdrop" property list copied from a fixture
 * before each test. Loading imports the usable entries and writes them to Feeds.newsdrop, keeping
 * any library it replaces as Feeds.replaced.newsdrop. Only after that does it move the legacy file
 * to "Old Feeds Library.newsdrop", or to a free numbered name. If the write fails, the legacy file
 * stays where it was. `load` and `writeLibrary` each use their own manager and storage, so each
 * call stands for a fresh start of the program.
 */
#include <QFileInfo>
#include <gtest/gtest.h>

#include "librarytesthelpers.h"
#include "model/feedsmanager.h"
#include "model/librarystorage.h"
#include "model/uuidtext.h"
#include "support/stdoutcapture.h"

namespace {

using testsupport::StdoutCapture;

// The `describeFeeds` text the fixture's usable entries give, with its separator and its chain of
// nested groups.
const char* const mixedTree =
    "Complete|15|someone, Bad uuid|45|, ---, [: [Level 2: [Level 1: [Level 0: Deep|10|]]]]";

class LegacyLibraryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QFile::copy(fixturePath("legacy-mixed.plist"), library.path("Feeds Library.newsdrop"));
    }
    std::vector<FeedPtr> load() {
        FeedsManager manager;
        LibraryStorage storage(library.folder, sessions.factory());
        storage.load(manager);
        return manager.feeds();
    }
    void writeLibrary(const QString& name) {
        FeedsManager manager;
        manager.setFeeds({FeedItem::create(name, QUrl("https://example.org/current.xml"), 30, {}, {},
                                           sessions.factory())});
        EXPECT_TRUE(LibraryStorage(library.folder, sessions.factory()).save(manager));
    }

    TemporaryLibrary library;
    FakeSessions sessions;
};

TEST_F(LegacyLibraryTest, ImportsUsableEntriesAndSkipsTheRest) {
    const auto feeds = load();
    EXPECT_EQ(describeFeeds(feeds), mixedTree);
    const auto items = FeedsManager::feedItems(feeds);
    // Three subscriptions reach the model: Complete, Bad uuid and Deep.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(model::uuidText(items[0]->uuid()), "12345678-90AB-4CDE-8F01-234567890ABC");
    // The entry named "Bad uuid" still ends up with a non-null uuid.
    EXPECT_FALSE(items[1]->uuid().isNull());
    EXPECT_EQ(feeds[0]->parent(), nullptr);
    EXPECT_TRUE(items[0]->password().isEmpty());
}

TEST_F(LegacyLibraryTest, ImportIsWrittenBeforeTheLegacyFileMoves) {
    const QByteArray legacy = fileBytes(library.path("Feeds Library.newsdrop"));
    // Writes a current library first, so the import has a file to replace.
    writeLibrary("Older library");
    const QByteArray older = fileBytes(library.path("Feeds.newsdrop"));
    {
        StdoutCapture output;
        load();
        EXPECT_TRUE(
            output.text().contains("Kept replaced library as " + library.path("Feeds.replaced.newsdrop")));
    }
    // The library file the import replaced is kept, not overwritten.
    EXPECT_EQ(fileBytes(library.path("Feeds.replaced.newsdrop")), older);
    EXPECT_FALSE(QFileInfo::exists(library.path("Feeds Library.newsdrop")));
    // The legacy file is moved byte for byte, not rewritten.
    EXPECT_EQ(fileBytes(library.path("Old Feeds Library.newsdrop")), legacy);
    // The next start reads the imported tree from the library file.
    EXPECT_EQ(describeFeeds(load()), mixedTree);
}

TEST_F(LegacyLibraryTest, UnwritableLibraryLeavesTheLegacyFileInPlace) {
    // A link into a missing folder: nothing to keep aside, and no way to write.
    ASSERT_TRUE(QFile::link(library.root.path() + "/missing/Feeds.newsdrop", library.path("Feeds.newsdrop")));
    StdoutCapture output;
    // The imported tree is still returned for this run even though it could not be written.
    EXPECT_EQ(describeFeeds(load()), mixedTree);
    EXPECT_TRUE(output.text().contains("Could not write Feeds Library, error: "));
    EXPECT_TRUE(QFileInfo::exists(library.path("Feeds Library.newsdrop")));
    EXPECT_FALSE(QFileInfo::exists(library.path("Old Feeds Library.newsdrop")));
}

TEST_F(LegacyLibraryTest, ExistingOldLibraryMakesTheMovePickAFreeName) {
    // A file already holds the usual name for the moved legacy file.
    writeBytes(library.path("Old Feeds Library.newsdrop"), "earlier import");
    load();
    EXPECT_FALSE(QFileInfo::exists(library.path("Feeds Library.newsdrop")));
    EXPECT_EQ(fileBytes(library.path("Old Feeds Library.newsdrop")), "earlier import");
    // The move leaves that file alone and takes the name with " 2" appended.
    EXPECT_TRUE(QFileInfo::exists(library.path("Old Feeds Library 2.newsdrop")));
}

TEST_F(LegacyLibraryTest, UnusableLegacyFileDoesNotHideTheLibrary) {
    // Covers a plist whose root is not an array and a truncated file. In both, the current library
    // wins and the legacy file is still moved aside.
    for (const char* legacy : {"legacy-not-array.plist", "truncated.newsdrop"}) {
        SCOPED_TRACE(legacy);
        TemporaryLibrary fresh;
        // Each case gets an empty folder. The swap at the end gives `library` its own folder back
        // before `fresh` goes out of scope.
        std::swap(library.folder, fresh.folder);
        QFile::copy(fixturePath(legacy), library.path("Feeds Library.newsdrop"));
        writeLibrary("Current");
        EXPECT_EQ(describeFeeds(load()), "Current|30|");
        EXPECT_FALSE(QFileInfo::exists(library.path("Feeds Library.newsdrop")));
        EXPECT_TRUE(QFileInfo::exists(library.path("Old Feeds Library.newsdrop")));
        std::swap(library.folder, fresh.folder);
    }
}

TEST_F(LegacyLibraryTest, FilesAreNamedOnlyByTheParsedUuid) {
    FeedsManager manager;
    LibraryStorage storage(library.folder, sessions.factory());
    storage.load(manager);
    EXPECT_TRUE(storage.save(manager));
    QStringList expected;
    for (const auto& item : FeedsManager::feedItems(manager.feeds()))
        expected << model::uuidText(item->uuid());
    expected.sort();
    EXPECT_EQ(library.entries("Data"), expected);
    EXPECT_EQ(library.entries("Caches"), expected);
    // No `etc` entry appears beside the library folder.
    EXPECT_FALSE(QFileInfo::exists(library.root.path() + "/etc"));
}

} // namespace
