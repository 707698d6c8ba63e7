#include <gtest/gtest.h>

#include <QThread>

#include "VellumParser/vellumdiscovery.h"
#include "support/hostilexml.h"
#include "support/eventloop.h"
#include "platform/logging.h"
#include "support/debugcategory.h"
#include "support/stdoutcapture.h"

namespace {

const QUrl pageAddress(QStringLiteral("https://example.com/blog/index.html"));

QString page(const QString& head) {
    return QStringLiteral(
               "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"/><title>Blog &amp; more&nbsp;</title>") +
           head + QStringLiteral("</head><body><p>Text<br>more &copy; 2024</p></body></html>");
}

struct FoundFeed {
    VellumFeedKind kind;
    QString title;
    QString url;
};

std::vector<FoundFeed> found(const std::vector<VellumFeedPtr>& feeds) {
    std::vector<FoundFeed> result;
    for (const VellumFeedPtr& feed : feeds) {
        EXPECT_EQ(feed->links().size(), 1u);
        EXPECT_TRUE(feed->entries().empty());
        const VellumLinkPtr& link = feed->links().front();
        EXPECT_EQ(link->title(), feed->title());
        EXPECT_EQ(link->relation(), VellumLinkRelation::alternate);
        EXPECT_EQ(link->length(), 0);
        result.push_back({feed->kind(), feed->title(), link->url() ? link->url()->toString() : QString()});
    }
    return result;
}

} // namespace

TEST(VellumDiscovery, FindsFeedLinksInDocumentOrder) {
    const QString text = page(QStringLiteral(
        "<link rel=\"stylesheet\" href=\"/style.css\"/>"
        "<link rel=\"Alternate\" type=\"Application/RSS+XML\" href=\"/Feed.xml\" title=\"Posts\"/>"
        "<link rel=\"alternate\" type=\"application/atom+xml\" href=\"https://example.com/atom?a=1&b=2\" "
        "title=\"Atom &amp; more\"/>"
        "<link rel=\"alternate\" type=\"application/rdf+xml\" href=\"rdf.xml\"/>"
        "<link rel=\"alternate\" type=\"application/feed+json\" href=\"//cdn.example.org/feed.json\" "
        "title=\"J\"/>"
        "<link rel=\"alternate\" type=\"application/json\" href=\"/feed.json\" title=\"K\"/>"));
    const auto feeds = found(VellumDiscovery::feedsInPage(text, pageAddress));
    ASSERT_EQ(feeds.size(), 5u);
    // The address keeps its case and resolves against the page's address.
    EXPECT_EQ(feeds[0].kind, VellumFeedKind::rss);
    EXPECT_EQ(feeds[0].title, "Posts");
    EXPECT_EQ(feeds[0].url, "https://example.com/Feed.xml");
    EXPECT_EQ(feeds[1].kind, VellumFeedKind::atom);
    EXPECT_EQ(feeds[1].title, "Atom & more");
    EXPECT_EQ(feeds[1].url, "https://example.com/atom?a=1&b=2");
    EXPECT_EQ(feeds[2].kind, VellumFeedKind::rdf);
    EXPECT_EQ(feeds[2].title, "");
    EXPECT_EQ(feeds[2].url, "https://example.com/blog/rdf.xml");
    EXPECT_EQ(feeds[3].kind, VellumFeedKind::json);
    EXPECT_EQ(feeds[3].url, "https://cdn.example.org/feed.json");
    EXPECT_EQ(feeds[4].kind, VellumFeedKind::json);
    EXPECT_EQ(feeds[4].url, "https://example.com/feed.json");
}

TEST(VellumDiscovery, SkipsLinksThatAreNoFeeds) {
    const QString text =
        page(QStringLiteral("<link rel=\"alternate\" type=\"text/html\" href=\"/other\"/>"
                            "<link rel=\"alternate\" type=\"\" href=\"/empty-type\"/>"
                            "<link rel=\"alternate\" href=\"/no-type\"/>"
                            "<link rel=\"feed\" type=\"application/rss+xml\" href=\"/wrong-rel\"/>"
                            "<link type=\"application/rss+xml\" href=\"/no-rel\"/>"));
    EXPECT_TRUE(VellumDiscovery::feedsInPage(text, pageAddress).empty());
}

// Only addresses a fetch can use come back: no relative address without a
// page address, no other scheme.
TEST(VellumDiscovery, ReturnsOnlyWebAddressesWithAHost) {
    const QString text = page(QStringLiteral(
        "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"javascript:alert(1)\"/>"
        "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"file:///etc/passwd\"/>"
        "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"ftp://example.com/feed\"/>"
        "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"http://exa mple.com/\"/>"
        "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"\"/>"
        "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"/relative.xml\"/>"));
    const testsupport::DebugCategoryOn debugOn(platform::logging::feed());
    testsupport::StdoutCapture capture;
    EXPECT_TRUE(VellumDiscovery::feedsInPage(text, QUrl()).empty());
    EXPECT_TRUE(capture.text().contains(u"Can't sanatize URL. Base URL is missing!\n"));
}

// Pages written as HTML5 rather than XML still give their feeds.
TEST(VellumDiscovery, ReadsPagesThatAreNotXml) {
    const QString text =
        QStringLiteral("<!doctype html><html lang=en><head><meta charset=utf-8>"
                       "<script>if (a < b && c) {}</script>"
                       "<LINK rel=alternate type=application/rss+xml href=/Feed.xml title=Feed>"
                       "<link rel=\"alternate\" type=\"application/atom+xml\" href=\"/atom.xml?a=1&b=2\">"
                       "</head><body><img src=x.png><p>x &nbsp; y</body></html>");
    const auto feeds = found(VellumDiscovery::feedsInPage(text, pageAddress));
    ASSERT_EQ(feeds.size(), 2u);
    EXPECT_EQ(feeds[0].kind, VellumFeedKind::rss);
    EXPECT_EQ(feeds[0].title, "Feed");
    EXPECT_EQ(feeds[0].url, "https://example.com/Feed.xml");
    EXPECT_EQ(feeds[1].kind, VellumFeedKind::atom);
    EXPECT_EQ(feeds[1].url, "https://example.com/atom.xml?a=1&b=2");
}

TEST(VellumDiscovery, BlankPageCompletesAtOnceOnTheCallingThread) {
    bool called = false;
    VellumDiscovery::discoverFeeds(QStringLiteral(" \n\t\x01 "), pageAddress,
                                   [&](const std::vector<VellumFeedPtr>& feeds) {
                                       called = true;
                                       EXPECT_TRUE(feeds.empty());
                                   });
    EXPECT_TRUE(called);
}

TEST(VellumDiscovery, DeliversOnTheMainQueue) {
    const QString text = page(QStringLiteral(
        "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"/a.xml\" title=\"A\"/>"
        "<link rel=\"alternate\" type=\"application/atom+xml\" href=\"/b.xml\" title=\"B\"/>"));
    std::vector<VellumFeedPtr> delivered;
    bool called = false;
    bool onMainThread = false;
    VellumDiscovery::discoverFeeds(text, pageAddress, [&](std::vector<VellumFeedPtr> feeds) {
        onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        delivered = std::move(feeds);
        called = true;
    });
    EXPECT_FALSE(called);
    ASSERT_TRUE(testsupport::waitUntil([&] { return called; }));
    EXPECT_TRUE(onMainThread);
    const auto feeds = found(delivered);
    ASSERT_EQ(feeds.size(), 2u);
    EXPECT_EQ(feeds[0].title, "A");
    EXPECT_EQ(feeds[1].title, "B");
}

// Hostile XML in a page: nothing is expanded, fetched or read, in either of the two
// readings of the page; the page's own feed link is still found unless the page
// cannot be read at all.
TEST(VellumDiscovery, HostilePagesNeitherExpandNorLoad) {
    hostilexml::Fixture hostile(R"(<link rel="alternate" type="application/rss+xml" title="TOPSECRET" )"
                                R"(href="https://example.com/TOPSECRET.xml"/>)");
    ASSERT_TRUE(hostile.isValid());
    const auto documents = hostile.documents("html", R"(<html><head><title>Page</title>@REF@
<link rel="alternate" type="application/rss+xml" href="https://example.com/feed.xml" title="Feed"/>
</head><body><p>Text</p></body></html>)");
    for (const auto& document : documents) {
        SCOPED_TRACE(document.name);
        const testsupport::DebugCategoryOn debugOn(platform::logging::feed());
        testsupport::StdoutCapture capture;
        const auto feeds = found(VellumDiscovery::feedsInPage(QString::fromUtf8(document.text), pageAddress));
        if (document.attack == hostilexml::Attack::billionLaughs) {
            EXPECT_TRUE(feeds.empty());
            EXPECT_EQ(capture.text(), "VellumDiscovery: Could not generate document\n");
            continue;
        }
        ASSERT_EQ(feeds.size(), 1u);
        EXPECT_EQ(feeds[0].title, "Feed");
        EXPECT_EQ(feeds[0].url, "https://example.com/feed.xml");
    }
    EXPECT_FALSE(hostile.wasContacted());
}
