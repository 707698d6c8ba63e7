/*
 * Checks what a VellumSession reports to its delegate for each kind of answer the fixture's local
 * server gives, and what state the session keeps afterwards. Every test sets routes on that
 * server, makes a session with makeSession (or VellumSession::create) and starts it, either
 * against its URL or with data handed to start. It then waits with waitForOutcomes or waitUntil
 * and, usually after settle, compares the delegate's recorded calls: those arriving on the main
 * thread and those on the worker thread are kept apart. Routes, the delegate's answers and shared
 * settings stay in force between starts, so tests clear or replace the delegate and reset settings
 * between rows.
 */
#include <gtest/gtest.h>

#include "pageopenings.h"
#include "sessiontestfixture.h"
#include "VellumParser/vellumicondiscovery.h"

using namespace testsupport;

namespace {

// One scripted answer on /start. shouldDiscoverFeeds is what the delegate replies when asked, and
// the two lists are the calls expected in order on the main thread and on the worker.
struct OutcomeRow {
    const char* name;
    HttpResponseScript response;
    bool shouldDiscoverFeeds;
    QStringList mainThreadCalls;
    QStringList workerCalls;
};

// Adds nothing to SessionTest; it only groups these tests under one name.
class SessionOutcomes : public SessionTest {};

} // namespace

// Every outcome of one fetch, with the calls in order and the thread each came on.
TEST_F(SessionOutcomes, EachOutcomeGivesItsSequenceOfCalls) {
    // The feed sits on its own path so that pages in the rows can link to its absolute URL.
    const QString feedPath = QStringLiteral("/feed.xml");
    server.setRoute(feedPath, HttpResponseScript::ok(rssDocument({"A", "B"})));
    server.setRoute("/other.xml", HttpResponseScript::ok(rssDocument({"X"})));
    const QString feedUrl = server.url(feedPath).toString();
    // The script is taken by value, so each row starts from ok() and changes only the status.
    const auto withStatus = [](HttpResponseScript script, int status) {
        script.status = status;
        return script;
    };
    // A length that stops the body mid-entry.
    HttpResponseScript cutShort = HttpResponseScript::ok(rssDocument({"A", "B", "C"}));
    // The declared length is 40 bytes less than the body, so the document read ends inside the
    // last entries. The kind is still detected from its start, and the parse then fails with
    // invalidFeed.
    cutShort.headers.append(
        qMakePair(QByteArray("Content-Length"), QByteArray::number(cutShort.body.size() - 40)));
    // workerCalls stays empty where the delegate is never asked anything. shouldFetchIcon shows up
    // only after a feed parsed, and shouldDiscoverFeeds only for HTML pages.
    const std::vector<OutcomeRow> rows = {
        // Transport failures and empty bodies.
        {"dropped connection", HttpResponseScript::dropConnection(), true, {"didFail(connection)"}, {}},
        {"empty body", HttpResponseScript::ok(""), true, {"didFail(noData)"}, {}},
        // Texts that are not feeds.
        {"plain text",
         HttpResponseScript::ok("just words", "text/plain"),
         true,
         {"didFail(invalidFeed)"},
         {}},
        {"opml",
         HttpResponseScript::ok("<?xml version=\"1.0\"?><opml version=\"2.0\"><body/></opml>", "text/xml"),
         true,
         {"didDetectFeedKind(OPML)", "didFail(invalidFeed)"},
         {}},
        {"json the reader refuses",
         HttpResponseScript::ok("[1, 2, 3]", "application/json"),
         true,
         {"didDetectFeedKind(JSON)", "didFail(invalidFeed)"},
         {}},
        // Error statuses fail whatever they carry, a feed or a page naming one.
        {"401 whose body is a feed",
         withStatus(HttpResponseScript::ok(rssDocument({"A"})), 401),
         true,
         {"didFail(connection)"},
         {}},
        {"503 whose body is a feed",
         withStatus(HttpResponseScript::ok(rssDocument({"A"})), 503),
         true,
         {"didFail(connection)"},
         {}},
        {"404 page naming a feed",
         withStatus(HttpResponseScript::ok(pageWithFeedLinks({{"One", feedUrl}}), "text/html"), 404),
         true,
         {"didFail(connection)"},
         {}},
        // Not modified, though nothing was asked conditionally: no feed came.
        {"304 nobody asked for", withStatus(HttpResponseScript::ok({}), 304), true, {"didFail(noData)"}, {}},
        // A document that stops before its root element closes.
        {"feed cut short by its length",
         cutShort,
         true,
         {"didDetectFeedKind(RSS)", "didFail(invalidFeed)"},
         {}},
        // A feed.
        {"rss",
         HttpResponseScript::ok(rssDocument({"A", "B"})),
         true,
         {"didDetectFeedKind(RSS)", "didFinishParsing(2)"},
         {"shouldFetchIcon"}},
        // Web pages.
        {"page, discovery declined",
         HttpResponseScript::ok(pageWithFeedLinks({{"One", feedUrl}}), "text/html"),
         false,
         {"didFail(invalidFeed)"},
         {"shouldDiscoverFeeds"}},
        {"page without feed links",
         HttpResponseScript::ok(pageWithFeedLinks({}), "text/html"),
         true,
         {"didDiscoverFeeds(none)"},
         {"shouldDiscoverFeeds"}},
        {"page with two feed links",
         HttpResponseScript::ok(
             pageWithFeedLinks({{"One", feedUrl}, {"Two", server.url("/other.xml").toString()}}),
             "text/html"),
         true,
         {"didDiscoverFeeds(One,Two)"},
         {"shouldDiscoverFeeds"}},
        {"page with one feed link",
         HttpResponseScript::ok(pageWithFeedLinks({{"One", feedUrl}}), "text/html"),
         true,
         {"didDetectFeedKind(RSS)", "didFinishParsing(2)"},
         {"shouldDiscoverFeeds", "shouldFetchIcon"}},
    };
    // Every row replaces the same /start route, and the delegate is cleared so that each row
    // compares only its own calls. Its discovery answer is set before start, because the worker
    // asks for it during the fetch.
    for (const OutcomeRow& row : rows) {
        SCOPED_TRACE(row.name);
        delegate->clear();
        delegate->shouldDiscoverFeeds = row.shouldDiscoverFeeds;
        server.setRoute("/start", row.response);
        auto session = makeSession("/start");
        session->start();
        // An ASSERT leaves the loop, so a row that never ends does not let later rows run against
        // its leftovers.
        ASSERT_TRUE(waitForOutcomes(1));
        settle();
        EXPECT_EQ(delegate->mainThreadCalls(), row.mainThreadCalls);
        EXPECT_EQ(delegate->workerCalls(), row.workerCalls);
    }
}

// After the page's single feed link is followed, the session adopts the feed's URL as its own, so
// the next start skips the page. The expected counts follow from that: /site is hit once and
// /feed.xml twice.
TEST_F(SessionOutcomes, OneFeedLinkBecomesTheSessionAddressAndThePageIsNeverReported) {
    server.setRoute("/feed.xml", HttpResponseScript::ok(rssDocument({"A"})));
    server.setRoute("/site",
                    HttpResponseScript::ok(pageWithFeedLinks({{"One", server.url("/feed.xml").toString()}}),
                                           "text/html"));
    auto session = makeSession("/site");
    session->start();
    ASSERT_TRUE(waitForOutcomes(1));
    EXPECT_EQ(session->url(), server.url("/feed.xml"));
    EXPECT_EQ(session->feed()->kind(), VellumFeedKind::rss);
    // Clearing resets the recorded calls, so waitForOutcomes(1) again waits for the refresh's own
    // outcome.
    delegate->clear();
    session->start();
    ASSERT_TRUE(waitForOutcomes(1));
    EXPECT_EQ(server.hitCount("/site"), 1) << "the next refresh goes to the feed itself";
    EXPECT_EQ(server.hitCount("/feed.xml"), 2);
}

// A page whose only feed link is another page (or itself) must not be fetched
// round and round.
TEST_F(SessionOutcomes, SingleFeedDiscoveryHopsOncePerStart) {
    // /a links to /b and /b back to /a. With one hop per start, each page is fetched once and the
    // session fails with invalidFeed because the hop also landed on a page.
    server.setRoute(
        "/a", HttpResponseScript::ok(pageWithFeedLinks({{"B", server.url("/b").toString()}}), "text/html"));
    server.setRoute(
        "/b", HttpResponseScript::ok(pageWithFeedLinks({{"A", server.url("/a").toString()}}), "text/html"));
    // A page whose only feed link is its own URL; a hit count of 1 shows that it is not fetched a
    // second time.
    server.setRoute("/self", HttpResponseScript::ok(
                                 pageWithFeedLinks({{"Self", server.url("/self").toString()}}), "text/html"));
    {
        auto session = makeSession("/a");
        session->start();
        ASSERT_TRUE(waitForOutcomes(1));
        settle();
        EXPECT_EQ(delegate->mainThreadCalls(), QStringList{"didFail(invalidFeed)"});
        EXPECT_EQ(server.hitCount("/a"), 1);
        EXPECT_EQ(server.hitCount("/b"), 1);
    }
    delegate->clear();
    {
        // A new session, so the hop limit of the first block cannot be what stops this one.
        auto session = makeSession("/self");
        session->start();
        ASSERT_TRUE(waitForOutcomes(1));
        settle();
        EXPECT_EQ(delegate->mainThreadCalls(), QStringList{"didFail(invalidFeed)"});
        EXPECT_EQ(server.hitCount("/self"), 1);
    }
}

// lastHttpStatus starts at 0 and holds the status of the final response. That is 200 after a
// redirect, and 0 when the connection drops and no answer arrives.
TEST_F(SessionOutcomes, TheStatusOfTheLastResponseIsKeptForTheDelegate) {
    server.setRoute("/feed.xml", HttpResponseScript::ok(rssDocument({"A"})));
    server.setRoute("/moved", HttpResponseScript::redirect(server.url("/feed.xml").toString()));
    HttpResponseScript notFound = HttpResponseScript::ok("<html><body>Not here</body></html>", "text/html");
    notFound.status = 404;
    server.setRoute("/missing", notFound);
    HttpResponseScript errorPageWithLink =
        HttpResponseScript::ok(pageWithFeedLinks({{"One", server.url("/missing").toString()}}), "text/html");
    // The link points to /missing, and /missing would be hit if this link were followed.
    errorPageWithLink.status = 503;
    server.setRoute("/busy", errorPageWithLink);
    server.setRoute("/dropped", HttpResponseScript::dropConnection());
    const struct Row {
        const char* path;
        int status;
    } rows[] = {
        {"/missing", 404},
        {"/moved", 200}, // the answer after the redirect
        {"/busy", 503},  // an error page is no refresh: its feed link is not followed
        {"/dropped", 0}, // no answer at all
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        // A fresh delegate per row, so waitForOutcomes(1) and then (2) count only this row's fetch
        // and its parse of data at hand.
        delegate = std::make_shared<RecordingSessionDelegate>();
        auto session = makeSession(row.path);
        EXPECT_EQ(session->lastHttpStatus(), 0);
        session->start();
        ASSERT_TRUE(waitForOutcomes(1));
        settle();
        EXPECT_EQ(session->lastHttpStatus(), row.status);
        // Parsing what is at hand involves no server.
        session->start(rssDocument({"B"}));
        EXPECT_EQ(session->lastHttpStatus(), 0);
        ASSERT_TRUE(waitForOutcomes(2));
        settle();
    }
}

// With the delegate removed there are no outcomes to wait for, so the wait polls the feed's
// entries instead. The fixture's delegate ending with no calls shows that nothing was reported to
// it.
TEST_F(SessionOutcomes, WithoutDelegateAParseStillFillsTheFeedAndItsData) {
    server.setRoute("/feed.xml", HttpResponseScript::ok(rssDocument({"A", "B", "C"})));
    auto session = makeSession("/feed.xml");
    session->setDelegate({});
    session->start();
    ASSERT_TRUE(waitUntil([&] { return session->feed()->entries().size() == 3; }));
    settle();
    EXPECT_EQ(session->feed()->kind(), VellumFeedKind::rss);
    ASSERT_TRUE(session->feed()->data().has_value());
    EXPECT_FALSE(session->feed()->data()->isEmpty());
    EXPECT_TRUE(delegate->calls().empty());
}

namespace {

// Wraps channel elements and items in an RSS 2.0 envelope that declares UTF-8.
QByteArray channelDocument(const QByteArray& channel, const QByteArray& items) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel>" + channel + items +
           "</channel></rss>";
}

// What a parse fills, entries included, in a form that compares whole.
QStringList describe(const VellumFeedPtr& feed) {
    // Nine scalar fields come first. Data that is missing reads "(none)", so an absent value and
    // an empty one compare differently.
    QStringList out{feed->identifier(),
                    feed->title(),
                    feed->subtitle(),
                    feed->languageCode(),
                    feed->copyright(),
                    feed->datePublished().toString(Qt::ISODate),
                    feed->dateUpdated().toString(Qt::ISODate),
                    feed->version(),
                    QString::fromUtf8(feed->data().value_or("(none)"))};
    // Links, categories and entries follow, in the feed's order. For the refresh test that is 9
    // fields, then a link at index 9, a category at 10 and entries at 11 to 13, which makes 14
    // lines in all.
    for (const VellumLinkPtr& link : feed->links())
        out << "link " + link->url().value_or(QUrl()).toString();
    for (const VellumCategoryPtr& category : feed->categories())
        out << "category " + category->term();
    for (const VellumEntryPtr& entry : feed->entries()) {
        out << QStringLiteral("entry %1 %2 %3 %4")
                   .arg(entry->key(), entry->title(), entry->dateUpdated().toString(Qt::ISODate),
                        entry->state() == VellumEntry::State::read ? "read" : "unread");
        // Flags an entry whose feed() is some other object, such as a working copy left behind
        // after a move.
        if (entry->feed() != feed)
            out << "entry " + entry->key() + " points at another feed";
    }
    return out;
}

} // namespace

// A refresh parses into a working copy and moves it into the feed the session keeps:
// that feed ends as a first parse of the same text fills one, except for the read
// state the merge carries over from the earlier entries.
TEST_F(SessionOutcomes, ARefreshFillsTheKeptFeedAsAFirstParseWould) {
    const QByteArray before = channelDocument(
        "<title>Old</title><link>http://127.0.0.1/old</link><description>was</description>"
        "<language>fr</language><pubDate>Mon, 01 Jan 2024 10:00:00 GMT</pubDate>"
        "<lastBuildDate>Mon, 01 Jan 2024 11:00:00 GMT</lastBuildDate><category>old</category>",
        "<item><guid>k</guid><title>Kept</title><pubDate>Mon, 01 Jan 2024 10:00:00 GMT</pubDate></item>"
        "<item><guid>c</guid><title>Changed</title><pubDate>Mon, 01 Jan 2024 10:00:00 GMT</pubDate></item>"
        "<item><guid>g</guid><title>Gone</title></item>");
    const QByteArray after = channelDocument(
        "<title>New</title><link>http://127.0.0.1/new</link><description>is</description>"
        "<language>de</language><pubDate>Wed, 01 Jan 2025 10:00:00 GMT</pubDate>"
        "<lastBuildDate>Wed, 01 Jan 2025 11:00:00 GMT</lastBuildDate><category>new</category>",
        "<item><guid>k</guid><title>Kept</title><pubDate>Wed, 01 Jan 2025 10:00:00 GMT</pubDate></item>"
        "<item><guid>c</guid><title>Changed again</title><pubDate>Wed, 01 Jan 2025 10:00:00 GMT</pubDate>"
        "</item><item><guid>n</guid><title>Fresh</title><pubDate>Wed, 01 Jan 2025 12:00:00 "
        "GMT</pubDate></item>");

    // A first parse of the new text, run on its own session, gives the expected description of the
    // refreshed feed.
    auto fresh = makeSession("/fresh");
    fresh->start(after);
    ASSERT_TRUE(waitForOutcomes(1));
    settle();
    QStringList expected = describe(fresh->feed());
    ASSERT_EQ(expected.size(), 14) << expected.join('\n').toStdString();
    // Index 11 is entry k. Its title is unchanged, so the merge keeps its read state. Entry c
    // changed its title and n is new, so both stay unread, and g is gone.
    expected[11].replace(" unread", " read"); // entry k: newer, same title

    auto session = makeSession("/kept");
    session->start(before);
    ASSERT_TRUE(waitForOutcomes(2));
    settle();
    // Every earlier entry is marked read before the refresh, so the comparison shows which read
    // states the merge carried over.
    const VellumFeedPtr kept = session->feed();
    for (const VellumEntryPtr& entry : kept->entries())
        entry->setState(VellumEntry::State::read);
    session->start(after);
    ASSERT_TRUE(waitForOutcomes(3));
    settle();
    // The same object as before: the refresh fills the kept feed in place, so anyone holding kept
    // sees the new content.
    ASSERT_EQ(session->feed(), kept);
    EXPECT_EQ(describe(kept), expected);
}

// Bytes that are not UTF-8 and name no encoding are read as Latin 1, and the
// stored data is in the encoding that read them.
TEST_F(SessionOutcomes, DecodesUtf8AndFallsBackToLatin1) {
    const QString title = QStringLiteral("Caf\u00e9");
    struct Row {
        const char* name;
        QByteArray body;
        QByteArray expectedTitleBytes;
    };
    const QByteArray utf8 = rssDocument({title});
    // A declaration of UTF-8 would read the bytes as UTF-8 with replacement characters.
    QByteArray latin1 = utf8;
    // The title's UTF-8 bytes become single Latin 1 bytes, which are not valid UTF-8, and the
    // encoding declaration is removed so that nothing names an encoding.
    latin1.replace(title.toUtf8(), title.toLatin1()).replace(" encoding=\"UTF-8\"", "");
    const std::vector<Row> rows = {{"utf-8", utf8, title.toUtf8()}, {"latin-1", latin1, title.toLatin1()}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        delegate->clear();
        auto session = makeSession("/unused");
        session->start(row.body);
        ASSERT_TRUE(waitForOutcomes(1));
        ASSERT_EQ(session->feed()->entries().size(), 1u);
        EXPECT_EQ(session->feed()->entries().front()->title(), title);
        ASSERT_TRUE(session->feed()->data().has_value());
        // The stored data holds the title in the bytes of whichever encoding read it, UTF-8 for
        // one row and Latin 1 for the other.
        EXPECT_TRUE(session->feed()->data()->contains(row.expectedTitleBytes));
        // Reading data handed to start sends no request to the fixture's server.
        EXPECT_TRUE(server.requests().isEmpty()) << "data handed to start never touches the network";
    }
}

// The response's charset reads bytes that are not UTF-8; the feed's data is then
// stored as UTF-8.
TEST_F(SessionOutcomes, ReadsTheCharsetOfTheResponse) {
    const QString title = QStringLiteral("\u201cquoted\u201d caf\u00e9");
    QByteArray body = rssDocument({title});
    // The title becomes its windows-1252 bytes, which are not valid UTF-8. Only the charset in the
    // Content-Type header names how to read them.
    body.replace(title.toUtf8(), QByteArray("\x93quoted\x94 caf\xE9"));
    server.setRoute("/cp1252.xml", HttpResponseScript::ok(body, "application/rss+xml; charset=windows-1252"));
    auto session = makeSession("/cp1252.xml");
    session->start();
    ASSERT_TRUE(waitForOutcomes(1));
    ASSERT_EQ(session->feed()->entries().size(), 1u);
    EXPECT_EQ(session->feed()->entries().front()->title(), title);
    ASSERT_TRUE(session->feed()->data().has_value());
    // Whatever charset the body arrived in, the stored data contains the title's UTF-8 bytes.
    EXPECT_TRUE(session->feed()->data()->contains(title.toUtf8()));
}

TEST_F(SessionOutcomes, StartWithDataWorksWhileTheNetworkIsDown) {
    // With reachability reported as down, a fetch could not start. Parsing data at hand goes ahead
    // regardless.
    reachability->setReachable(false);
    auto session = makeSession("/feed.xml");
    session->start(rssDocument({"A"}));
    ASSERT_TRUE(waitForOutcomes(1));
    settle();
    EXPECT_EQ(delegate->mainThreadCalls(), (QStringList{"didDetectFeedKind(RSS)", "didFinishParsing(1)"}));
    EXPECT_TRUE(server.requests().isEmpty());
}

// The icon of a feed on another port is looked up on that port.
TEST_F(SessionOutcomes, TheSiteIconComesFromTheFeedSitesOwnPort) {
    // The second argument gives the feed a site link to the server's root, and the icon is then
    // fetched from /favicon.ico on that host and port.
    server.setRoute("/feed.xml", HttpResponseScript::ok(rssDocument({"A"}, server.url("/").toString())));
    server.setRoute("/favicon.ico", HttpResponseScript::ok("ICON", "image/x-icon"));
    delegate->shouldFetchIcon = true;
    auto session = makeSession("/feed.xml");
    session->start();
    ASSERT_TRUE(waitUntil([&] { return delegate->count("didFetchIcon") == 1; }));
    EXPECT_EQ(delegate->iconData(), "ICON");
}

// A feed kept from an earlier parse stands as the session's own: a 304 keeps it without
// a report, the first 304 asks for the icon as a parse would (once), and a session
// that parsed a feed of its own takes none.
TEST_F(SessionOutcomes, AnAdoptedStoredFeedIsKeptByA304) {
    // An empty 304. Without an adopted feed this would be the table's "304 nobody asked for" row,
    // which fails with noData.
    HttpResponseScript notModified = HttpResponseScript::ok({});
    notModified.status = 304;
    server.setRoute("/feed.xml", notModified);
    server.setRoute("/favicon.ico", HttpResponseScript::ok("ICON", "image/x-icon"));
    delegate->shouldFetchIcon = true;
    auto stored = std::make_shared<VellumFeed>(VellumFeedKind::rss);
    stored->links().push_back(makeVellumLink(server.url("/"), VellumLinkRelation::alternate));
    auto session = makeSession("/feed.xml");
    // A feed of kind html is refused and returns false, which leaves the session free to adopt the
    // RSS feed next.
    EXPECT_FALSE(session->adoptStoredFeed(std::make_shared<VellumFeed>(VellumFeedKind::html)));
    ASSERT_TRUE(session->adoptStoredFeed(stored));
    // The validators are set before start, so the 304 answers a request that came with them.
    session->setValidators({"\"v1\"", {}});
    session->start();
    ASSERT_TRUE(waitUntil([&] { return delegate->count("didFetchIcon") == 1; }));
    // The second 304 must neither report anything nor ask for the icon again. That is why the
    // favicon count stays 1 and the calls hold only the first icon exchange.
    session->start();
    ASSERT_TRUE(waitUntil([&] { return server.hitCount("/feed.xml") == 2; }));
    settle();
    EXPECT_EQ(session->feed(), stored);
    EXPECT_EQ(server.hitCount("/favicon.ico"), 1);
    EXPECT_EQ(delegate->mainThreadCalls(), (QStringList{"shouldFetchIcon", "didFetchIcon(4)"}));

    auto parsed = makeSession("/other.xml");
    parsed->start(rssDocument({"A"}));
    ASSERT_TRUE(waitUntil([&] { return parsed->feed()->kind() == VellumFeedKind::rss; }));
    // A session that already parsed a feed of its own refuses to adopt a stored one.
    EXPECT_FALSE(parsed->adoptStoredFeed(stored));
}

// A site that answers without an icon is told apart from one that cannot be reached,
// so the subscription need not ask it again at every refresh.
TEST_F(SessionOutcomes, ASiteWithoutIconIsReportedOnlyWhenItAnswered) {
    // Each search asks the server.
    VellumIconDiscovery::setSharedOutcomeMs(0);
    delegate->shouldFetchIcon = true;
    // No /favicon.ico route is set yet, so the server answers the icon lookup without an icon and
    // foundNoIcon is reported.
    server.setRoute("/feed.xml", HttpResponseScript::ok(rssDocument({"A"}, server.url("/").toString())));
    auto session = makeSession("/feed.xml");
    session->start();
    ASSERT_TRUE(waitUntil([&] { return delegate->count("foundNoIcon") == 1; }));
    EXPECT_EQ(delegate->count("didFetchIcon"), 0);

    delegate->clear();
    // The icon request's connection now drops, so the site never answered. Neither foundNoIcon nor
    // didFetchIcon may follow.
    server.setRoute("/favicon.ico", HttpResponseScript::dropConnection());
    session->start();
    // At least 2 hits, because the first search already asked for /favicon.ico once.
    ASSERT_TRUE(waitUntil([&] { return server.hitCount("/favicon.ico") >= 2; }));
    settle();
    EXPECT_EQ(delegate->count("foundNoIcon"), 0);
    EXPECT_EQ(delegate->count("didFetchIcon"), 0);
    VellumIconDiscovery::setSharedOutcomeMs(VellumIconDiscovery::defaultSharedOutcomeMs);
}

// However a site's page opens, the fetch finds its one feed link and reads that feed.
TEST_F(SessionOutcomes, PagesAreFoundHoweverTheyOpen) {
    server.setRoute("/feed.xml", HttpResponseScript::ok(rssDocument({"A", "B"})));
    delegate->shouldDiscoverFeeds = true;
    // Each row of pageOpenings starts the page in its own way before a relative link to /feed.xml.
    // Every row must end with the session's URL moved to the feed.
    for (const PageOpening& row : pageOpenings) {
        SCOPED_TRACE(row.name);
        delegate->clear();
        server.setRoute("/site", HttpResponseScript::ok(pageWithOpening(row.opening, "/feed.xml"),
                                                        "text/html; charset=utf-8"));
        auto session = makeSession("/site");
        session->start();
        ASSERT_TRUE(waitForOutcomes(1));
        settle();
        EXPECT_EQ(delegate->workerCalls(), (QStringList{"shouldDiscoverFeeds", "shouldFetchIcon"}));
        EXPECT_EQ(delegate->mainThreadCalls(),
                  (QStringList{"didDetectFeedKind(RSS)", "didFinishParsing(2)"}));
        EXPECT_EQ(session->url(), server.url("/feed.xml"));
    }
}
