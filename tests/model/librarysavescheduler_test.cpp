#include <QDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "librarytesthelpers.h"
#include "model/feedsmanager.h"
#include "model/librarysavescheduler.h"
#include "model/librarystorage.h"
#include "model/uuidtext.h"
#include "support/eventloop.h"
#include "support/stdoutcapture.h"

namespace {

using namespace std::chrono_literals;

ino_t inode(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// What a process killed now would find at its next start.
std::vector<FeedPtr> onDisk(const QString& folder) {
    FeedsManager manager;
    FakeSessions sessions;
    LibraryStorage storage(folder, sessions.factory());
    storage.setReadOnly(true);
    storage.load(manager);
    return manager.feeds();
}

class LibrarySaveSchedulerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FeedsManager first;
        auto group = std::make_shared<FeedGroup>("Group");
        first.setFeeds({item("Deleted"), item("Dragged"), item("Read"), group});
        for (const auto& parsed : FeedsManager::feedItems(first.feeds())) {
            parsed->vellumSession().feed()->setData(QByteArray("<rss>same text</rss>"));
            parsed->vellumSession().feed()->setEntries({entry("Story")});
            parsed->handleFinishedParsing();
        }
        ASSERT_TRUE(LibraryStorage(library.folder, sessions.factory()).save(first));
        first.stopSubscriptions(first.feeds());
        storage.load(manager);
        ASSERT_EQ(manager.feeds().size(), 4u);
    }
    FeedItemPtr item(const QString& name) {
        return FeedItem::create(name, QUrl("https://example.org/" + name + ".xml"), 30, {}, {},
                                sessions.factory());
    }
    static VellumEntryPtr entry(const QString& title) {
        auto made = std::make_shared<VellumEntry>();
        made->setTitle(title);
        return made;
    }
    // The subscription named `name` in memory, parsed again from the same text.
    FeedItemPtr parsedAgain(const QString& name) {
        for (const auto& loaded : FeedsManager::feedItems(manager.feeds())) {
            if (loaded->name() != name)
                continue;
            loaded->vellumSession().feed()->setData(loaded->storedText().read());
            loaded->vellumSession().feed()->setEntries({entry("Story")});
            loaded->handleFinishedParsing();
            return loaded;
        }
        return nullptr;
    }

    TemporaryLibrary library;
    FakeSessions sessions;
    FeedsManager manager;
    LibraryStorage storage{library.folder, sessions.factory()};
};

// A deletion, a drag into a group and a read mark are on disk a moment later, with no
// quit: a process killed then keeps all three.
TEST_F(LibrarySaveSchedulerTest, ChangesReachTheDiskWithoutAQuit) {
    LibrarySaveScheduler scheduler(manager, storage, 20ms);
    const auto feeds = manager.feeds();
    const auto group = std::static_pointer_cast<FeedGroup>(feeds[3]);
    const auto read = parsedAgain("Read");
    ASSERT_TRUE(read);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !scheduler.isPending(); }));

    manager.deleteFeed(feeds[0], nullptr);
    ASSERT_TRUE(manager.moveFeed(feeds[1], nullptr, group, 0));
    manager.markArticles(read->articles(), ArticleStateFilter::read);
    EXPECT_TRUE(scheduler.isPending());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !scheduler.isPending(); }));

    const auto saved = onDisk(library.folder);
    EXPECT_EQ(describeFeeds(saved), "Read|30|, [Group: Dragged|30|]");
    const auto items = FeedsManager::feedItems(saved);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->articleStateCache().value("Story&"), 1);
}

// A timer's refresh that brings the same text and the same articles writes nothing:
// neither the library file nor any subscription's files are replaced.
TEST_F(LibrarySaveSchedulerTest, RefreshThatChangesNothingWritesNothing) {
    LibrarySaveScheduler scheduler(manager, storage, 20ms);
    QMap<QString, ino_t> inodes;
    for (const QString& sub : {QString(), QStringLiteral("Data"), QStringLiteral("Caches")}) {
        for (const QString& name : library.entries(sub)) {
            const QString path = sub.isEmpty() ? library.path(name) : library.path(sub + "/" + name);
            if (QFileInfo(path).isFile())
                inodes.insert(path, inode(path));
        }
    }
    ASSERT_GE(inodes.size(), 7);
    for (const char* name : {"Deleted", "Dragged", "Read"})
        ASSERT_TRUE(parsedAgain(name));
    EXPECT_TRUE(scheduler.isPending());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !scheduler.isPending(); }));
    for (auto it = inodes.cbegin(); it != inodes.cend(); ++it)
        EXPECT_EQ(inode(it.key()), it.value()) << it.key().toStdString();
}

// Parsed texts are held until saved: once they reach the budget the subscriptions'
// files are saved without waiting for the delay, and the texts leave memory. A tree
// with a subscription added or removed goes with them, so no file is on disk for a
// subscription the tree there lacks; a name learned from a parse waits for the delay:
// archiving the whole tree with each batch of a start's texts cost as much as the
// library is large.
TEST_F(LibrarySaveSchedulerTest, TextsPastTheBudgetAreSavedAtOnce) {
    const FeedItemPtr unnamed = item(QString());
    manager.insertFeed(unnamed, qint64(manager.feeds().size()), nullptr);
    ASSERT_TRUE(storage.save(manager));
    struct Row {
        const char* what;
        qsizetype budget;
        std::function<void()> treeChange;
        bool savedAtOnce;
        bool treeWithTexts;
    };
    const auto deletion = [&](const QString& name) {
        return [&, name] {
            const std::vector<FeedPtr> feeds = manager.feeds();
            for (const FeedPtr& feed : feeds) {
                if (feed->name() == name)
                    manager.deleteFeed(feed, nullptr);
            }
        };
    };
    const Row rows[] = {
        {"below the budget", 1024, deletion("Deleted"), false, false},
        {"past the budget, a deletion", 30, deletion("Group"), true, true},
        {"past the budget, a learned name", 30,
         [&] { unnamed->vellumSession().feed()->setTitle(QStringLiteral("Learned")); }, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        LibrarySaveScheduler scheduler(manager, storage, std::chrono::hours(1), row.budget);
        row.treeChange();
        const auto first = parsedAgain("Dragged");
        const auto second = parsedAgain("Read");
        ASSERT_TRUE(first && second);
        // A save at once may take long on a loaded machine; none comes within a quiet while.
        EXPECT_EQ(testsupport::waitUntil([&] { return second->storedText().held().isEmpty(); },
                                         row.savedAtOnce ? 30000 : 2000),
                  row.savedAtOnce);
        EXPECT_TRUE(scheduler.isPending());
        EXPECT_EQ(describeFeeds(onDisk(library.folder)) == describeFeeds(manager.feeds()), row.treeWithTexts);
        EXPECT_TRUE(scheduler.saveNow());
        EXPECT_TRUE(second->storedText().held().isEmpty());
        EXPECT_EQ(describeFeeds(onDisk(library.folder)), describeFeeds(manager.feeds()));
    }
}

// The tree follows a save of the subscriptions' files with no further change, whether
// the delay passes while those files are written or after.
TEST_F(LibrarySaveSchedulerTest, TheTreeFollowsATextSaveWithoutAnotherChange) {
    LibrarySaveScheduler scheduler(manager, storage, 1ms, 30);
    manager.deleteFeed(manager.feeds()[0], nullptr);
    ASSERT_TRUE(parsedAgain("Dragged"));
    ASSERT_TRUE(parsedAgain("Read"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !scheduler.isPending(); }));
    EXPECT_EQ(describeFeeds(onDisk(library.folder)), "Dragged|30|, Read|30|, [Group: ]");
}

// A quit while a save runs waits for it and then writes what came after it.
TEST_F(LibrarySaveSchedulerTest, SaveNowFollowsTheRunningSave) {
    LibrarySaveScheduler scheduler(manager, storage, 0ms);
    const auto feeds = manager.feeds();
    manager.deleteFeed(feeds[0], nullptr);
    // The first save starts at the next turn of the loop; the second change waits for it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return scheduler.isPending(); }));
    QCoreApplication::processEvents();
    manager.deleteFeed(feeds[1], nullptr);
    EXPECT_TRUE(scheduler.saveNow());
    EXPECT_FALSE(scheduler.isPending());
    EXPECT_EQ(describeFeeds(onDisk(library.folder)), "Read|30|, [Group: ]");
    testsupport::drainEvents();
}

} // namespace
