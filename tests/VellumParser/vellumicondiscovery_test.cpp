/*
 * Tests run VellumIconDiscovery against a local HttpTestServer scripted path by path. They cover
 * which icon a search settles on (icon links in the start page first, then /favicon.ico), how
 * redirects, error statuses, undecodable pages and empty bodies count, and whether siteAnswered
 * tells a site without an icon from one not reached. They also cover the debug messages, searches
 * for one site sharing a run and its outcome, and how a feed address is reduced to a site address.
 * The fixture sets the shared-outcome time to 0, so each search asks the server itself, and
 * restores the default afterwards. discover starts one search and waits on the event loop for its
 * callback.
 */
#include <gtest/gtest.h>

#include <optional>

#include "support/eventloop.h"
#include "support/httptestserver.h"
#include "platform/logging.h"
#include "support/debugcategory.h"
#include "support/stdoutcapture.h"
#include "VellumParser/vellumicondiscovery.h"

using namespace testsupport;

namespace {

// Writes one link element per rel and href pair, in the given order, into an otherwise fixed page.
// The values are inserted without escaping.
QByteArray pageWithIcons(const QList<QPair<QString, QString>>& links) {
    QByteArray head;
    for (const auto& [rel, href] : links)
        head += "<link rel=\"" + rel.toUtf8() + "\" href=\"" + href.toUtf8() + "\">";
    return "<!DOCTYPE html><html><head><title>Site</title>" + head + "</head><body>Hi</body></html>";
}

struct IconResult {
    bool done = false;
    VellumDiscovery::IconSearch search;
};

// Each search here asks the server itself: a port of an earlier test's server may come
// back in a later one.
class VellumIconDiscoveryTest : public ::testing::Test {
  protected:
    void SetUp() override { VellumIconDiscovery::setSharedOutcomeMs(0); }
    void TearDown() override {
        VellumIconDiscovery::setSharedOutcomeMs(VellumIconDiscovery::defaultSharedOutcomeMs);
    }
};

// The result lives in a shared_ptr held by the callback, so the callback still writes to a live
// object even if waitUntil gives up first. On timeout the expectation fails and a default
// IconResult, with done false, is returned.
IconResult discover(const QUrl& site) {
    auto result = std::make_shared<IconResult>();
    VellumIconDiscovery::start(site, [result](VellumDiscovery::IconSearch search) {
        result->done = true;
        result->search = std::move(search);
    });
    EXPECT_TRUE(waitUntil([&] { return result->done; }));
    return *result;
}

} // namespace

TEST_F(VellumIconDiscoveryTest, FindsTheIconOfASite) {
    struct Row {
        const char* name;
        QList<QPair<QString, HttpResponseScript>> routes;
        std::optional<QByteArray> expected;
    };
    // A 404 page that still links a loadable icon. The row using it also checks that the link is
    // never fetched.
    HttpResponseScript notFoundPage =
        HttpResponseScript::ok(pageWithIcons({{"icon", "/page-icon.png"}}), "text/html");
    notFoundPage.status = 404;
    // An icon link answering 404 with an HTML body must be passed over for /favicon.ico.
    HttpResponseScript notFoundIcon = HttpResponseScript::ok("<html>no</html>", "text/html");
    notFoundIcon.status = 404;
    // Note the asymmetry these rows fix: an empty body from an icon link is the icon, but an empty
    // favicon.ico counts as none. A page that cannot be read as UTF-8 is ignored as a whole, even
    // with a good link in it.
    const std::vector<Row> rows = {
        // Icon links, in document order, each relation that names an icon.
        {"icon link",
         {{"/", HttpResponseScript::ok(pageWithIcons({{"stylesheet", "/s.css"}, {"icon", "/i.png"}}),
                                       "text/html")},
          {"/i.png", HttpResponseScript::ok("PNG", "image/png")},
          {"/s.css", HttpResponseScript::ok("css", "text/css")}},
         QByteArray("PNG")},
        {"shortcut icon, relative href",
         {{"/", HttpResponseScript::ok(pageWithIcons({{"Shortcut Icon", "img/s.ico"}}), "text/html")},
          {"/img/s.ico", HttpResponseScript::ok("ICO", "image/x-icon")}},
         QByteArray("ICO")},
        {"apple-touch-icon",
         {{"/", HttpResponseScript::ok(pageWithIcons({{"apple-touch-icon", "/t.png"}}), "text/html")},
          {"/t.png", HttpResponseScript::ok("TOUCH", "image/png")}},
         QByteArray("TOUCH")},
        {"first link fails, second loads",
         {{"/", HttpResponseScript::ok(pageWithIcons({{"icon", "/broken.png"}, {"icon", "/good.png"}}),
                                       "text/html")},
          {"/broken.png", HttpResponseScript::dropConnection()},
          {"/good.png", HttpResponseScript::ok("GOOD", "image/png")}},
         QByteArray("GOOD")},
        {"icon link answering 404 is skipped",
         {{"/", HttpResponseScript::ok(pageWithIcons({{"icon", "/missing.png"}}), "text/html")},
          {"/missing.png", notFoundIcon},
          {"/favicon.ico", HttpResponseScript::ok("FAV", "image/x-icon")}},
         QByteArray("FAV")},
        {"empty icon from a link is still the icon",
         {{"/", HttpResponseScript::ok(pageWithIcons({{"icon", "/empty.png"}}), "text/html")},
          {"/empty.png", HttpResponseScript::ok("", "image/png")},
          {"/favicon.ico", HttpResponseScript::ok("FAV", "image/x-icon")}},
         QByteArray("")},
        // Redirects are followed by hand, so chains of any length up to the limit end
        // at the icon, and a loop or a way off the web counts as a failed load.
        {"icon link behind three redirects",
         {{"/", HttpResponseScript::ok(pageWithIcons({{"icon", "/r1"}}), "text/html")},
          {"/r1", HttpResponseScript::redirect("/r2", 302)},
          {"/r2", HttpResponseScript::redirect("/r3", 301)},
          {"/r3", HttpResponseScript::redirect("/i.png", 307)},
          {"/i.png", HttpResponseScript::ok("PNG", "image/png")}},
         QByteArray("PNG")},
        {"start page behind two redirects",
         {{"/", HttpResponseScript::redirect("/home", 302)},
          {"/home", HttpResponseScript::redirect("/home/", 301)},
          {"/home/", HttpResponseScript::ok(pageWithIcons({{"icon", "/home/i.png"}}), "text/html")},
          {"/home/i.png", HttpResponseScript::ok("HOME", "image/png")}},
         QByteArray("HOME")},
        {"icon link in a redirect loop",
         {{"/", HttpResponseScript::ok(pageWithIcons({{"icon", "/loop"}}), "text/html")},
          {"/loop", HttpResponseScript::redirect("/loop", 302)},
          {"/favicon.ico", HttpResponseScript::ok("FAV", "image/x-icon")}},
         QByteArray("FAV")},
        {"icon link redirected off the web",
         {{"/", HttpResponseScript::ok(pageWithIcons({{"icon", "/away"}}), "text/html")},
          {"/away", HttpResponseScript::redirect("file:///etc/hostname", 302)},
          {"/favicon.ico", HttpResponseScript::ok("FAV", "image/x-icon")}},
         QByteArray("FAV")},
        // The fallback.
        {"no icon link",
         {{"/", HttpResponseScript::ok(pageWithIcons({}), "text/html")},
          {"/favicon.ico", HttpResponseScript::ok("FAV", "image/x-icon")}},
         QByteArray("FAV")},
        {"page answers 404, links ignored",
         {{"/", notFoundPage},
          {"/page-icon.png", HttpResponseScript::ok("PAGE", "image/png")},
          {"/favicon.ico", HttpResponseScript::ok("FAV", "image/x-icon")}},
         QByteArray("FAV")},
        {"page not UTF-8",
         {{"/", HttpResponseScript::ok(
                    "<html><head><link rel=\"icon\" href=\"/i.png\"></head>\xff\xfe</html>", "text/html")},
          {"/i.png", HttpResponseScript::ok("PNG", "image/png")},
          {"/favicon.ico", HttpResponseScript::ok("FAV", "image/x-icon")}},
         QByteArray("FAV")},
        {"empty favicon is no icon",
         {{"/", HttpResponseScript::ok(pageWithIcons({}), "text/html")},
          {"/favicon.ico", HttpResponseScript::ok("", "image/x-icon")}},
         std::nullopt},
        {"nothing anywhere", {}, std::nullopt},
    };
    // A fresh server per row, so routes and hit counts never carry over between rows.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HttpTestServer server;
        for (const auto& [path, script] : row.routes)
            server.setRoute(path, script);
        const IconResult result = discover(server.url("/"));
        EXPECT_EQ(result.search.icon, row.expected);
        // Every site here answered, icon or not.
        EXPECT_TRUE(result.search.siteAnswered);
        if (QString(row.name) == "page answers 404, links ignored") {
            EXPECT_EQ(server.hitCount("/page-icon.png"), 0);
        }
    }
}

// Only a site that answered for its favicon.ico without one has no icon; one that could
// not be reached may have one next time.
TEST_F(VellumIconDiscoveryTest, TellsASiteWithoutIconFromOneNotReached) {
    // Any HTTP answer, even a 404, a 503 or an empty icon, sets siteAnswered. A dropped connection
    // or an endless redirect does not.
    struct Row {
        const char* name;
        HttpResponseScript favicon;
        bool answered;
    };
    HttpResponseScript notFound = HttpResponseScript::ok("gone", "text/plain");
    notFound.status = 404;
    HttpResponseScript serverError = HttpResponseScript::ok("oops", "text/plain");
    serverError.status = 503;
    const std::vector<Row> rows = {
        {"404", notFound, true},
        {"server error", serverError, true},
        {"empty icon", HttpResponseScript::ok("", "image/x-icon"), true},
        {"connection dropped", HttpResponseScript::dropConnection(), false},
        {"redirect loop", HttpResponseScript::redirect("/favicon.ico", 302), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HttpTestServer server;
        server.setRoute("/", HttpResponseScript::ok(pageWithIcons({}), "text/html"));
        server.setRoute("/favicon.ico", row.favicon);
        const IconResult result = discover(server.url("/"));
        EXPECT_EQ(result.search.icon, std::nullopt);
        EXPECT_EQ(result.search.siteAnswered, row.answered);
    }
    // Nobody listening at all.
    QUrl closed;
    {
        HttpTestServer server;
        closed = server.url("/");
    }
    const IconResult unreachable = discover(closed);
    EXPECT_EQ(unreachable.search.icon, std::nullopt);
    EXPECT_FALSE(unreachable.search.siteAnswered);
}

TEST_F(VellumIconDiscoveryTest, PrintsWhyTheStartPageGaveNoIcon) {
    HttpTestServer server;
    HttpResponseScript notFound = HttpResponseScript::ok("<html></html>", "text/html");
    notFound.status = 404;
    // The three responses are served in turn to the three searches below. Each produces one of the
    // three expected messages, which works only because the fixture's zero sharing makes every
    // search fetch "/" again.
    server.setRouteSequence(
        "/", {notFound, HttpResponseScript::ok("", "text/html"), HttpResponseScript::dropConnection()});
    // Both the logging category and the stdout capture must be in place before the searches start,
    // or the messages are missed.
    const testsupport::DebugCategoryOn debugOn(platform::logging::icon());
    StdoutCapture output;
    discover(server.url("/"));
    discover(server.url("/"));
    discover(server.url("/"));
    const QString text = output.text();
    EXPECT_TRUE(
        text.contains("Could not fetch icon data because the status code was not in the range of 2xx\n"));
    EXPECT_TRUE(text.contains("Could not fetch icon data because the HTML data was empty\n"));
    EXPECT_TRUE(text.contains("Could not fetch feed icon because an error occurred: "));
}

// Many feeds of one site: one search serves them all, and its outcome serves the next
// ones for a while; a site that could not be reached is asked again.
TEST(VellumIconDiscovery, SearchesForOneSiteShareOneRun) {
    HttpTestServer server;
    server.setRoute("/", HttpResponseScript::ok(pageWithIcons({}), "text/html"));
    server.setRoute("/favicon.ico", HttpResponseScript::ok("FAV", "image/x-icon"));
    std::vector<VellumDiscovery::IconSearch> outcomes;
    // All three searches start before any completes, and the hit counts below show they share one
    // run.
    for (int i = 0; i < 3; ++i)
        VellumIconDiscovery::start(server.url("/"),
                                   [&](VellumDiscovery::IconSearch search) { outcomes.push_back(search); });
    ASSERT_TRUE(waitUntil([&] { return outcomes.size() == 3; }));
    // A search started after the run finished gets the stored outcome, and "/" and /favicon.ico
    // are each still hit only once.
    const IconResult later = discover(server.url("/"));
    for (const auto& outcome : outcomes)
        EXPECT_EQ(outcome.icon, QByteArray("FAV"));
    EXPECT_EQ(later.search.icon, QByteArray("FAV"));
    EXPECT_EQ(server.hitCount("/"), 1);
    EXPECT_EQ(server.hitCount("/favicon.ico"), 1);

    // With "/" unset and the favicon connection dropped, the site is not reached. That outcome is
    // not shared, so the second search hits favicon.ico again.
    HttpTestServer flaky;
    flaky.setRoute("/favicon.ico", HttpResponseScript::dropConnection());
    EXPECT_FALSE(discover(flaky.url("/")).search.siteAnswered);
    const int firstHits = flaky.hitCount("/favicon.ico");
    EXPECT_FALSE(discover(flaky.url("/")).search.siteAnswered);
    EXPECT_GT(flaky.hitCount("/favicon.ico"), firstHits);

    // Once out of date, the site is asked again.
    VellumIconDiscovery::setSharedOutcomeMs(0);
    EXPECT_EQ(discover(server.url("/")).search.icon, QByteArray("FAV"));
    VellumIconDiscovery::setSharedOutcomeMs(VellumIconDiscovery::defaultSharedOutcomeMs);
    EXPECT_EQ(server.hitCount("/favicon.ico"), 2);
}

// Path, query and fragment are dropped while scheme, host and port are kept. A scheme-relative
// address gets http, and a relative or empty address gives no site.
TEST(VellumIconDiscovery, SiteAddressKeepsSchemeHostAndPort) {
    struct Row {
        QString address;
        std::optional<QUrl> expected;
    };
    const std::vector<Row> rows = {
        {"https://example.org:8443/blog/feed.xml?x=1#top", QUrl("https://example.org:8443")},
        {"http://127.0.0.1:8080/feed.xml", QUrl("http://127.0.0.1:8080")},
        {"http://example.org", QUrl("http://example.org")},
        {"//example.org/feed", QUrl("http://example.org")},
        {"/relative/feed.xml", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.address.toStdString());
        EXPECT_EQ(VellumIconDiscovery::siteAddress(QUrl(row.address)), row.expected);
    }
}
