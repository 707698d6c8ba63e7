#include <QFileInfo>
#include <gtest/gtest.h>

#include "librarytesthelpers.h"
#include "model/feedseparator.h"
#include "model/feedsmanager.h"
#include "model/librarystorage.h"
#include "model/statecachefile.h"
#include "model/uuidtext.h"
#include "support/stdoutcapture.h"

namespace {

using testsupport::StdoutCapture;

class LibraryStorageTest : public ::testing::Test {
  protected:
    FeedItemPtr makeItem(const QString& name, const QString& url, qint64 rate = 30,
                         const QString& user = {}) {
        return FeedItem::create(name, QUrl(url), rate, user, QString(), sessions.factory());
    }
    LibraryStorage storage() { return LibraryStorage(library.folder, sessions.factory()); }
    // A fresh manager loaded from the library folder, as at the next start.
    std::vector<FeedPtr> reload() {
        FeedsManager manager;
        auto fresh = storage();
        fresh.load(manager);
        return manager.feeds();
    }
    void installLibraryFile(const QString& fixture) {
        QFile::copy(fixturePath(fixture), library.path(QStringLiteral("Feeds.newsdrop")));
    }

    TemporaryLibrary library;
    FakeSessions sessions;
};

TEST_F(LibraryStorageTest, SavedTreeLoadsBackWithItsFiles) {
    FeedsManager manager;
    auto first = makeItem("First", "https://example.org/first.xml", 15, "reader");
    first->setData("<rss/>");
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
    {
        StdoutCapture output;
        auto writer = storage();
        writer.save(manager);
        EXPECT_TRUE(output.text().contains("Removing FeedGroup __SAVED_FEED_GROUP__\n"));
    }
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(inner->parent(), outer);
    const QByteArray archive = fileBytes(library.path("Feeds.newsdrop"));
    EXPECT_TRUE(archive.startsWith("bplist00"));
    EXPECT_TRUE(archive.contains("Newsdrop.FeedItem"));
    EXPECT_FALSE(archive.contains("password"));

    const auto loaded = reload();
    EXPECT_EQ(describeFeeds(loaded), "First|15|reader, ---, [Outer: [Inner: Nested|60|, ---], Second|30|]");
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0]->parent(), nullptr);
    const auto loadedFirst = std::dynamic_pointer_cast<FeedItem>(loaded[0]);
    EXPECT_EQ(loadedFirst->uuid(), first->uuid());
    EXPECT_EQ(loadedFirst->vellumSession().url(), first->vellumSession().url());
    EXPECT_EQ(loadedFirst->data(), "<rss/>");
    EXPECT_EQ(loadedFirst->articleStateCache(), first->articleStateCache());
    EXPECT_EQ(loadedFirst->feedImageData(), first->feedImageData());
    const auto loadedOuter = std::dynamic_pointer_cast<FeedGroup>(loaded[2]);
    const auto loadedInner = std::dynamic_pointer_cast<FeedGroup>(loadedOuter->feeds()[0]);
    EXPECT_EQ(loadedInner->parent(), loadedOuter);
    EXPECT_EQ(loadedInner->feeds()[0]->parent(), loadedInner);
    const auto second = std::dynamic_pointer_cast<FeedItem>(loadedOuter->feeds()[1]);
    EXPECT_EQ(second->vellumSession().url().toString(QUrl::FullyEncoded),
              "https://example.org/second.xml?a=1&b=%C3%A9");
    EXPECT_TRUE(fileBytes(library.path("Caches/" + model::uuidText(first->uuid()))).startsWith("bplist00"));
    EXPECT_EQ(library.entries("Images"), QStringList{model::uuidText(first->uuid())});
}

struct LibraryFixtureCase {
    const char* file;
    const char* tree;
    const char* message; // printed text, or "" for none
    bool unreadable;
};

class LibraryFixtures : public LibraryStorageTest,
                        public ::testing::WithParamInterface<LibraryFixtureCase> {};

TEST_P(LibraryFixtures, LoadAsExpectedAndKeepWhatCannotBeRead) {
    const auto& row = GetParam();
    installLibraryFile(row.file);
    const QByteArray original = fileBytes(library.path("Feeds.newsdrop"));
    FeedsManager manager;
    auto store = storage();
    {
        StdoutCapture output;
        store.load(manager);
        const QString printed = output.text();
        // A group decoded before the archive was refused prints its removal first.
        if (*row.message)
            EXPECT_TRUE(printed.contains(row.message)) << printed.toStdString();
        else
            EXPECT_FALSE(printed.contains("Could not")) << printed.toStdString();
    }
    EXPECT_EQ(describeFeeds(manager.feeds()), row.tree);
    if (!row.unreadable)
        return;

    manager.feeds().push_back(makeItem("New", "https://example.org/new.xml"));
    StdoutCapture output;
    store.save(manager);
    const QString backup = library.path("Feeds.unreadable.newsdrop");
    EXPECT_TRUE(output.text().contains("Kept unreadable library as " + backup))
        << output.text().toStdString();
    EXPECT_EQ(fileBytes(backup), original);
    EXPECT_EQ(describeFeeds(reload()), "New|30|");
}

INSTANTIATE_TEST_SUITE_P(
    Files, LibraryFixtures,
    ::testing::Values(
        // Foreign but valid: names without module prefix, XML form, odd group records.
        LibraryFixtureCase{"plain-class-names.newsdrop", "Plain|15|reader, ---, [Inner: No rate|30|]", "",
                           false},
        LibraryFixtureCase{"xml-form.newsdrop", "Xml|60|", "", false},
        LibraryFixtureCase{"odd-group-records.newsdrop", "[: ---, Kept|5|], [Not an array: ]", "", false},
        // Roots that are no group load nothing and print nothing, but are not overwritten.
        LibraryFixtureCase{"root-is-array.newsdrop", "", "", true},
        LibraryFixtureCase{"root-is-item.newsdrop", "", "", true},
        // Hostile or broken archives end in the unarchive message.
        LibraryFixtureCase{"unknown-class.newsdrop", "", "Could not unarchive feeds, error: ", true},
        LibraryFixtureCase{"cyclic.newsdrop", "", "Could not unarchive feeds, error: ", true},
        LibraryFixtureCase{"deep-nesting.newsdrop", "", "Could not unarchive feeds, error: ", true},
        LibraryFixtureCase{"truncated.newsdrop", "", "Could not unarchive feeds, error: ", true}),
    [](const auto& testInfo) {
        QString name = QString::fromLatin1(testInfo.param.file).section('.', 0, 0);
        return name.remove('-').toStdString();
    });

TEST_F(LibraryStorageTest, PlainClassNamesKeepTheStoredUuidOnlyWhenItParses) {
    installLibraryFile("plain-class-names.newsdrop");
    const auto items = FeedsManager::feedItems(reload());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(model::uuidText(items[0]->uuid()), "0F0E0D0C-0B0A-4908-8706-050403020100");
    EXPECT_FALSE(items[1]->uuid().isNull());
}

TEST_F(LibraryStorageTest, OversizedLibraryIsRefusedAndKept) {
    QFile big(library.path("Feeds.newsdrop"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(qint64(65) * 1024 * 1024));
    big.close();
    FeedsManager manager;
    auto store = storage();
    StdoutCapture output;
    store.load(manager);
    EXPECT_TRUE(output.text().startsWith("Could not unarchive feeds, error: "));
    store.save(manager);
    EXPECT_EQ(QFileInfo(library.path("Feeds.unreadable.newsdrop")).size(), qint64(65) * 1024 * 1024);
    EXPECT_FALSE(QFileInfo::exists(library.path("Feeds.newsdrop")));
}

TEST_F(LibraryStorageTest, LibraryEmptiedByTheUserStaysEmpty) {
    FeedsManager manager;
    manager.setFeeds({makeItem("Gone", "https://example.org/gone.xml")});
    storage().save(manager);

    FeedsManager next;
    auto store = storage();
    store.load(next);
    ASSERT_EQ(next.feeds().size(), 1u);
    next.feeds().clear();
    store.save(next);
    EXPECT_EQ(reload().size(), 0u);
}

TEST_F(LibraryStorageTest, EmptyLibraryWritesNothingUnlessALibraryWasRead) {
    FeedsManager manager;
    storage().save(manager);
    EXPECT_FALSE(QFileInfo::exists(library.path("Feeds.newsdrop")));

    // After an unreadable file was kept aside there is nothing to empty.
    installLibraryFile("truncated.newsdrop");
    auto store = storage();
    StdoutCapture output;
    store.load(manager);
    store.save(manager);
    EXPECT_TRUE(QFileInfo::exists(library.path("Feeds.unreadable.newsdrop")));
    EXPECT_FALSE(QFileInfo::exists(library.path("Feeds.newsdrop")));
}

TEST_F(LibraryStorageTest, FirstStartPrintsTheLoadMessage) {
    FeedsManager manager;
    StdoutCapture output;
    storage().load(manager);
    EXPECT_TRUE(output.text().startsWith("Could not load library, error: "));
    EXPECT_TRUE(manager.feeds().empty());
}

TEST_F(LibraryStorageTest, SecondBackupGetsAFreeName) {
    writeBytes(library.path("Feeds.unreadable.newsdrop"), "older backup");
    installLibraryFile("truncated.newsdrop");
    FeedsManager manager;
    auto store = storage();
    StdoutCapture output;
    store.load(manager);
    manager.feeds().push_back(makeItem("New", "https://example.org/new.xml"));
    store.save(manager);
    EXPECT_EQ(fileBytes(library.path("Feeds.unreadable.newsdrop")), "older backup");
    EXPECT_EQ(fileBytes(library.path("Feeds.unreadable 2.newsdrop")),
              fileBytes(fixturePath("truncated.newsdrop")));
}

TEST_F(LibraryStorageTest, WriteFailureIsPrintedAndItemFilesStillWritten) {
    QDir().mkpath(library.path("Feeds.newsdrop"));
    FeedsManager manager;
    auto item = makeItem("Item", "https://example.org/item.xml");
    item->setData("text");
    manager.setFeeds({item});
    StdoutCapture output;
    storage().save(manager);
    EXPECT_TRUE(output.text().startsWith("Could not write Feeds Library, error: "));
    EXPECT_EQ(fileBytes(library.path("Data/" + model::uuidText(item->uuid()))), "text");
}

} // namespace
