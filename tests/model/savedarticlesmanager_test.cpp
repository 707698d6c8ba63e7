/*
 * Tests SavedArticlesManager against a temporary library: tests save or unsave through one
 * manager, then check the file's bytes or what a fresh manager loads through reload(). A save is
 * seen on disk straight away, so most checks read the file or a new manager rather than the one
 * that wrote. Cases cover round trips, foreign and broken files, duplicates, atomic replacement
 * and U+0000 in text, with output captured where the manager prints.
 */
#include <QDateTime>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

#include "librarytesthelpers.h"
#include "model/savedarticlesmanager.h"
#include "platform/archive/plistreader.h"
#include "support/stdoutcapture.h"

namespace {

using testsupport::StdoutCapture;

// The identifier is what the manager treats as an article's key, as the duplicate test shows.
VellumEntryPtr makeEntry(const QString& id, const QString& title) {
    auto entry = std::make_shared<VellumEntry>();
    entry->setIdentifier(id);
    entry->setTitle(title);
    return entry;
}

class SavedArticlesTest : public ::testing::Test {
  protected:
    std::unique_ptr<SavedArticlesManager> manager() {
        // Every manager shares the library folder and session factory, so each new one reads what
        // earlier ones wrote.
        return std::make_unique<SavedArticlesManager>(library.folder, sessions.factory());
    }
    // A brand-new manager shows what actually reached disk, not what an earlier manager holds in
    // memory.
    std::vector<FeedItemArticlePtr> reload() {
        auto next = manager();
        next->load();
        return next->savedArticles();
    }
    QString filePath() const { return library.path("Saved Articles.newsdrop"); }

    TemporaryLibrary library;
    FakeSessions sessions;
};

TEST_F(SavedArticlesTest, RoundTripKeepsTextLinksAndEnclosures) {
    auto item =
        FeedItem::create("Feed", QUrl("https://example.org/feed.xml"), 30, {}, {}, sessions.factory());
    auto entry = makeEntry("id-1", "Title");
    entry->setContent(std::make_shared<VellumContent>(VellumContent::MIMEType::raw, "<p>a &amp; b</p>"));
    auto link = std::make_shared<VellumLink>();
    link->setUrl(QUrl("https://example.org/1"));
    link->setRelation(VellumLinkRelation::via);
    entry->insertLink(link);
    // A link with no address, to check that it survives in its place as the second link.
    entry->insertLink(std::make_shared<VellumLink>());
    entry->insertEnclosure(std::make_shared<VellumEnclosure>(QUrl("https://example.org/1.mp4"), 99,
                                                             VellumEnclosure::Kind::video));
    entry->setState(VellumEntry::State::read);
    auto second = makeEntry("id-2", "Second");
    auto saver = manager();
    saver->saveArticle(std::make_shared<FeedItemArticle>(entry, item));
    saver->saveArticle(std::make_shared<FeedItemArticle>(second, item));

    // Both articles share their subscription: one object in the archive.
    const auto plist = platform::readPropertyList(fileBytes(filePath()));
    ASSERT_TRUE(plist);
    int subscriptions = 0;
    // An object carrying feedUUID is taken to be a stored subscription.
    for (const auto& object : plist.value().find("$objects")->toArray())
        subscriptions += object.find("feedUUID") ? 1 : 0;
    EXPECT_EQ(subscriptions, 1);

    // The restored dateUpdated must not be earlier than this, with one second of slack for clock
    // granularity.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const auto loaded = reload();
    ASSERT_EQ(loaded.size(), 2u);
    const VellumEntry& restored = *loaded[0]->entry();
    EXPECT_EQ(restored.identifier(), "id-1");
    EXPECT_EQ(restored.title(), "Title");
    ASSERT_TRUE(restored.content());
    EXPECT_EQ(restored.content()->mimeType(), VellumContent::MIMEType::raw);
    EXPECT_EQ(restored.content()->content(), entry->content()->content());
    ASSERT_EQ(restored.links().size(), 2u);
    EXPECT_EQ(restored.links()[0]->url(), QUrl("https://example.org/1"));
    EXPECT_EQ(restored.links()[0]->relation(), VellumLinkRelation::via);
    EXPECT_FALSE(restored.links()[1]->url());
    EXPECT_EQ(restored.stateKey(), entry->stateKey()) << "a saved article keeps its read state";
    ASSERT_EQ(restored.enclosures().size(), 1u);
    EXPECT_EQ(restored.enclosures()[0]->url(), QUrl("https://example.org/1.mp4"));
    EXPECT_EQ(restored.enclosures()[0]->length(), 99);
    EXPECT_EQ(restored.enclosures()[0]->kind(), VellumEnclosure::Kind::video);
    // Unlike stateKey, state() reads unread after loading, even though the entry was saved as
    // read.
    EXPECT_EQ(restored.state(), VellumEntry::State::unread);
    EXPECT_GE(restored.dateUpdated(), before);
    // Nothing holds the decoded copy of the subscription once loading is over.
    EXPECT_EQ(loaded[0]->feedItem(), nullptr);
    // The second article had no content, yet after loading it holds an empty text.
    EXPECT_EQ(loaded[1]->entry()->content()->content(), "");
}

TEST_F(SavedArticlesTest, SavedTextStaysTheSameAcrossRestarts) {
    auto entry = makeEntry("id", "Refs");
    auto content = std::make_shared<VellumContent>(VellumContent::MIMEType::raw, QString());
    content->setContent("Fish &amp;lt; chips &lt;b&gt;");
    entry->setContent(content);
    // An empty weak_ptr: an article with no subscription must still save.
    manager()->saveArticle(std::make_shared<FeedItemArticle>(entry, std::weak_ptr<FeedItem>()));
    // Two load-and-save cycles: the escaped text must come back unchanged each time, neither
    // decoded nor escaped again.
    for (int start = 0; start < 2; ++start) {
        auto next = manager();
        next->load();
        ASSERT_EQ(next->savedArticles().size(), 1u);
        EXPECT_EQ(next->savedArticles()[0]->entry()->content()->content(), "Fish &amp;lt; chips &lt;b&gt;");
        EXPECT_TRUE(next->save());
    }
}

TEST_F(SavedArticlesTest, ForeignFileWithPlainNamesAndOddRecords) {
    // If the copy fails, the size assertion below fails rather than anything silently passing.
    QFile::copy(fixturePath("saved-plain-names.newsdrop"), filePath());
    const auto loaded = reload();
    ASSERT_EQ(loaded.size(), 2u);
    const VellumEntry& first = *loaded[0]->entry();
    EXPECT_EQ(first.content()->content(), "Fish &amp;lt; chips");
    ASSERT_EQ(first.links().size(), 2u);
    EXPECT_EQ(first.links()[0]->relation(), VellumLinkRelation::self);
    // An unknown relation reads as alternate.
    EXPECT_EQ(first.links()[1]->relation(), VellumLinkRelation::alternate);
    // Enclosures without length or with an empty address are dropped; an unknown
    // kind reads as other.
    ASSERT_EQ(first.enclosures().size(), 2u);
    EXPECT_EQ(first.enclosures()[0]->kind(), VellumEnclosure::Kind::audio);
    EXPECT_EQ(first.enclosures()[1]->kind(), VellumEnclosure::Kind::other);
    const VellumEntry& second = *loaded[1]->entry();
    EXPECT_EQ(second.title(), "");
    EXPECT_EQ(second.content()->mimeType(), VellumContent::MIMEType::plain);
    EXPECT_TRUE(second.links().empty());
    EXPECT_TRUE(second.enclosures().empty());
}

TEST_F(SavedArticlesTest, UnreadableFilesAreKeptAsideBeforeTheFirstWrite) {
    struct Row {
        const char* fixture;
        const char* message;
    };
    // Roots of another kind load nothing and print nothing; broken archives print.
    for (const Row& row : {Row{"saved-root-dictionary.newsdrop", ""}, Row{"saved-root-strings.newsdrop", ""},
                           Row{"truncated.newsdrop", "Could not unarchive saved articles, error: "},
                           Row{"cyclic.newsdrop", "Could not unarchive saved articles, error: "}}) {
        SCOPED_TRACE(row.fixture);
        // Both files are cleared so each row starts from its own fixture and compares its own kept
        // copy.
        QFile::remove(library.path("Saved Articles.unreadable.newsdrop"));
        QFile::remove(filePath());
        QFile::copy(fixturePath(row.fixture), filePath());
        auto saved = manager();
        StdoutCapture output;
        saved->load();
        EXPECT_TRUE(saved->savedArticles().empty());
        // An empty message means no output is allowed at all.
        if (*row.message)
            EXPECT_TRUE(output.text().startsWith(row.message));
        else
            EXPECT_TRUE(output.text().isEmpty());
        // The first write after an unreadable load keeps the old file, byte for byte, under the
        // unreadable name, then writes a file holding only this article.
        saved->saveArticle(
            std::make_shared<FeedItemArticle>(makeEntry("new", "New"), std::weak_ptr<FeedItem>()));
        EXPECT_TRUE(output.text().contains("Kept unreadable saved articles as "));
        EXPECT_EQ(fileBytes(library.path("Saved Articles.unreadable.newsdrop")),
                  fileBytes(fixturePath(row.fixture)));
        // The kept file's records are not merged back, so only the new article loads.
        EXPECT_EQ(reload().size(), 1u);
    }
}

TEST_F(SavedArticlesTest, UnsavingTheLastArticleIsWritten) {
    auto article = std::make_shared<FeedItemArticle>(makeEntry("only", "Only"), std::weak_ptr<FeedItem>());
    manager()->saveArticle(article);
    auto saved = manager();
    saved->load();
    // Removing the only article still rewrites the file, so a reload finds nothing rather than the
    // old copy.
    saved->unsaveArticle(article);
    EXPECT_TRUE(saved->savedArticles().empty());
    EXPECT_TRUE(reload().empty());
}

TEST_F(SavedArticlesTest, DuplicatesAndUnknownArticlesWriteNothing) {
    auto saved = manager();
    StdoutCapture output;
    saved->load();
    // Unsaving an unknown article with no file yet must not create one.
    saved->unsaveArticle(std::make_shared<FeedItemArticle>(makeEntry("x", "X"), std::weak_ptr<FeedItem>()));
    EXPECT_FALSE(QFileInfo::exists(filePath()));
    saved->saveArticle(std::make_shared<FeedItemArticle>(makeEntry("x", "X"), std::weak_ptr<FeedItem>()));
    const QByteArray written = fileBytes(filePath());
    // With the file gone, any later write would make it reappear.
    QFile::remove(filePath());
    // Same key (identifier), other title: already saved.
    saved->saveArticle(std::make_shared<FeedItemArticle>(makeEntry("x", "Other"), std::weak_ptr<FeedItem>()));
    EXPECT_FALSE(QFileInfo::exists(filePath()));
    EXPECT_EQ(saved->savedArticles().size(), 1u);
    // Confirms that the first save did write something.
    EXPECT_FALSE(written.isEmpty());
}

TEST_F(SavedArticlesTest, WritesReplaceTheFileInsteadOfWritingIntoIt) {
    auto saved = manager();
    saved->saveArticle(std::make_shared<FeedItemArticle>(makeEntry("a", "A"), std::weak_ptr<FeedItem>()));
    const QByteArray first = fileBytes(filePath());
    const QString link = library.path("link-to-saved");
    // A hard link to the current file: if the manager wrote into that file, the link would see the
    // new bytes too.
    ASSERT_EQ(::link(QFile::encodeName(filePath()).constData(), QFile::encodeName(link).constData()), 0);
    saved->saveArticle(std::make_shared<FeedItemArticle>(makeEntry("b", "B"), std::weak_ptr<FeedItem>()));
    // An atomic write puts a new file in place; the old one, still linked, is whole.
    EXPECT_EQ(fileBytes(link), first);
    EXPECT_NE(fileBytes(filePath()), first);
}

// One U+0000 from a feed neither stops every later save nor is lost.
TEST_F(SavedArticlesTest, TextWithU0000DoesNotBlockLaterSaves) {
    auto saved = manager();
    QString printed;
    {
        StdoutCapture output;
        saved->load();
        saved->saveArticle(std::make_shared<FeedItemArticle>(makeEntry("nul", QString("a") + QChar(0) + "b"),
                                                             std::weak_ptr<FeedItem>()));
        saved->saveArticle(
            std::make_shared<FeedItemArticle>(makeEntry("later", "Later"), std::weak_ptr<FeedItem>()));
        printed = output.text();
    }
    // Neither save may print a write or conversion failure.
    EXPECT_FALSE(printed.contains("Could not write") || printed.contains("Could not convert"))
        << printed.toStdString();
    const auto articles = reload();
    ASSERT_EQ(articles.size(), 2u);
    // The U+0000 survives the round trip in its place.
    EXPECT_EQ(articles[0]->entry()->title(), QString("a") + QChar(0) + "b");
    EXPECT_EQ(articles[1]->entry()->title(), "Later");
}

TEST_F(SavedArticlesTest, MissingFilePrintsTheLoadMessage) {
    auto saved = manager();
    StdoutCapture output;
    saved->load();
    // With no file yet, load prints its load-failure message and starts with no articles.
    EXPECT_TRUE(output.text().startsWith("Could not load saved articles, error: "));
    EXPECT_TRUE(saved->savedArticles().empty());
}

} // namespace
