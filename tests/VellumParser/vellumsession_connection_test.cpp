/*
 * Tests VellumSession against a local test server through the SessionTest fixture. Each case sets
 * routes on server, makes a session, starts it and waits for the delegate to record outcomes. It
 * then checks the delegate's calls and the requests the server saw. The cases cover the User-Agent
 * header, how many redirects are followed and when a redirect moves the session's url, and refusal
 * of non-HTTP targets. They also cover the body size cap, authentication challenges, waiting for
 * reachability, and cancellation by a second start or by destroying the session. Most cases call
 * settle after waitForOutcomes before reading the main-thread calls.
 */
#include <gtest/gtest.h>
#include <QNetworkReply>

#include "VellumParser/httptransfer.h"
#include "sessiontestfixture.h"
#include "platform/logging.h"
#include "support/debugcategory.h"
#include "support/stdoutcapture.h"

using namespace testsupport;

namespace {
// An empty subclass, so these tests get their own suite name while sharing the fixture.
class SessionConnection : public SessionTest {};
} // namespace

TEST_F(SessionConnection, SendsTheCustomUserAgentAsSetBeforeTheConnection) {
    server.setRoute("/feed.xml", HttpResponseScript::ok(rssDocument({"A"})));
    auto session = makeSession("/feed.xml");
    session->start();
    ASSERT_TRUE(waitForOutcomes(1));
    // Set between the two starts, the custom agent applies only to the second request.
    session->setCustomUserAgent("Newsdrop/1.0 (test)");
    session->start();
    ASSERT_TRUE(waitForOutcomes(2));
    const auto requests = server.requestsFor("/feed.xml");
    ASSERT_EQ(requests.size(), 2);
    // The first request carries the default agent.
    EXPECT_EQ(requests[0].header("User-Agent"), VellumSession::defaultUserAgent().toUtf8());
    EXPECT_TRUE(VellumSession::defaultUserAgent().startsWith("VellumParser/9.0.0 (Linux; "));
    EXPECT_EQ(requests[1].header("User-Agent"), "Newsdrop/1.0 (test)");
    // The second request carries no Cookie header.
    EXPECT_TRUE(requests[1].header("Cookie").isNull());
}

// Three redirects are followed, the fourth is handed on as the body; only permanent
// ones move the subscription, and only when the chain ends in a feed.
TEST_F(SessionConnection, FollowsThreeRedirectsAndOnlyPermanentOnesToAFeedChangeTheAddress) {
    const HttpResponseScript feed = HttpResponseScript::ok(rssDocument({"A"}));
    HttpResponseScript unavailable = HttpResponseScript::ok("busy", "text/plain");
    unavailable.status = 503;
    // The calls the delegate records when a chain ends in an RSS feed with one item.
    const QStringList parsed = {"didDetectFeedKind(RSS)", "didFinishParsing(1)"};
    // hops is the number of redirects. expectedCalls and expectAddressMoved give the delegate
    // calls and the url expected afterwards.
    struct Row {
        const char* name;
        int status;
        int hops;
        HttpResponseScript final;
        QStringList expectedCalls;
        bool expectAddressMoved;
    };
    const std::vector<Row> rows = {
        {"three permanent", 301, 3, feed, parsed, true},
        {"three permanent 308", 308, 3, feed, parsed, true},
        {"three temporary", 302, 3, feed, parsed, false},
        {"three temporary 307", 307, 3, feed, parsed, false},
        {"see other", 303, 1, feed, parsed, false},
        // The refused fourth redirect's own page is what gets recognised.
        {"four permanent", 301, 4, feed, {"didDiscoverFeeds(none)"}, false},
        {"three permanent then an error", 301, 3, unavailable, {"didFail(connection)"}, false},
        {"three permanent then no feed",
         301,
         3,
         HttpResponseScript::ok("just words", "text/plain"),
         {"didFail(invalidFeed)"},
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        delegate->clear();
        // The row's index keeps the paths of different rows apart. For example, row 0 with status
        // 301 and three hops has prefix /301-3-0, giving paths /301-3-00 to /301-3-03.
        const QString prefix =
            QStringLiteral("/%1-%2-%3").arg(row.status).arg(row.hops).arg(&row - rows.data());
        QStringList paths;
        // hops redirects need hops + 1 paths, from the start path to the one that serves
        // row.final.
        for (int i = 0; i <= row.hops; ++i)
            paths << prefix + QString::number(i);
        server.setRedirectChain(paths, row.final, row.status);
        auto session = makeSession(paths.front());
        session->start();
        ASSERT_TRUE(waitForOutcomes(1));
        settle();
        EXPECT_EQ(delegate->mainThreadCalls(), row.expectedCalls);
        // The url moves to the last path only when a chain of at most three permanent hops ends in
        // a feed; otherwise it stays at the start.
        EXPECT_EQ(session->url(),
                  row.expectAddressMoved ? server.url(paths.back()) : server.url(paths.front()));
        // With four hops the fourth redirect is not followed, so the last path is never requested.
        if (row.hops > 3) {
            EXPECT_EQ(server.hitCount(paths.back()), 0);
        }
    }
}

TEST_F(SessionConnection, TemporaryRedirectThenPermanentKeepsTheAddress) {
    server.setRoute("/start", HttpResponseScript::redirect(server.url("/temp").toString(), 302));
    server.setRoute("/temp", HttpResponseScript::redirect(server.url("/final").toString(), 301));
    server.setRoute("/final", HttpResponseScript::ok(rssDocument({"A"})));
    auto session = makeSession("/start");
    session->start();
    ASSERT_TRUE(waitForOutcomes(1));
    // The 302 hop comes first, so the later 301 does not move the address off /start.
    EXPECT_EQ(session->url(), server.url("/start"));
}

// Qt would read these from the local machine; the session fetches only the web.
TEST_F(SessionConnection, RefusesEveryAddressThatIsNotHttp) {
    const QStringList targets = {"file:///etc/hostname", "qrc:/anything", "data:text/plain,hello",
                                 "ftp://127.0.0.1/x"};
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        delegate->clear();
        server.setRoute("/redirect", HttpResponseScript::redirect(target, 301));
        // Each target is tried both as the start address and as the target of a 301 from the
        // server.
        for (const QUrl& start : {QUrl(target), server.url("/redirect")}) {
            delegate->clear();
            // Created directly instead of through makeSession, because the start here may not be a
            // server path.
            auto session = VellumSession::create(start, reachability);
            session->setDelegate(delegate);
            session->start();
            ASSERT_TRUE(waitForOutcomes(1));
            settle();
            // Both ways end in exactly one connection failure.
            EXPECT_EQ(delegate->mainThreadCalls(), QStringList{"didFail(connection)"});
            // A permanent redirect there must not replace the subscription's address.
            EXPECT_EQ(session->url(), start);
        }
    }
}

TEST_F(SessionConnection, EndsAnOversizedBodyAsAConnectionError) {
    // 32 MiB take longer than the wait in a sanitizer build on a loaded core; the
    // cut does not depend on the cap's size.
    HttpTransfer::setBodyLimit(1024 * 1024);
    server.setRoute("/endless", HttpResponseScript::endlessBody());
    auto session = makeSession("/endless");
    session->start();
    // The result is stored before the limit is restored, so the limit is reset even when the wait
    // fails and the ASSERT below returns early.
    const bool isEnded = waitForOutcomes(1);
    HttpTransfer::setBodyLimit(HttpTransfer::maximumBodyBytes);
    ASSERT_TRUE(isEnded);
    settle();
    EXPECT_EQ(delegate->mainThreadCalls(), QStringList{"didFail(connection)"});
    // Once the cap is hit, the server must see its endless stream abandoned exactly once.
    EXPECT_TRUE(waitUntil([&] { return server.abandonedStreams() == 1; }));
}

// A refusal is an error status: the fetch fails, whatever page came with it.
TEST_F(SessionConnection, BasicAndDigestRefusalsFailWithoutAskingTheDelegate) {
    for (const QByteArray& scheme : {QByteArray("Basic"), QByteArray("Digest")}) {
        SCOPED_TRACE(scheme.toStdString());
        delegate->clear();
        server.setRoute("/locked", HttpResponseScript::unauthorized(scheme, rssDocument({"A"})));
        auto session = makeSession("/locked");
        session->start();
        ASSERT_TRUE(waitForOutcomes(1));
        settle();
        // No worker-thread delegate calls, so no credential was asked for a Basic or Digest
        // refusal.
        EXPECT_TRUE(delegate->workerCalls().isEmpty());
        EXPECT_EQ(delegate->mainThreadCalls(), QStringList{"didFail(connection)"});
        // The code is the session's error-status code, not a network error.
        EXPECT_EQ(delegate->failureCodes(), std::vector<int>{VellumSessionError::errorStatusCode});
    }
}

TEST_F(SessionConnection, SessionLevelChallengesAskTheDelegateOnce) {
    for (const QByteArray& scheme : {QByteArray("NTLM"), QByteArray("Negotiate")}) {
        SCOPED_TRACE(scheme.toStdString());
        server.setRoute("/ntlm",
                        HttpResponseScript::unauthorized(scheme, "<html><body>Denied</body></html>"));
        // Cancelled: the transfer ends as a connection error, no credential asked.
        delegate->clear();
        delegate->shouldCancelAuthentication = true;
        // Turns on network debug logging and captures stdout, so the log lines can be checked
        // below.
        const testsupport::DebugCategoryOn debugOn(platform::logging::network());
        StdoutCapture output;
        auto session = makeSession("/ntlm");
        session->start();
        ASSERT_TRUE(waitForOutcomes(1));
        settle();
        EXPECT_EQ(delegate->mainThreadCalls(),
                  (QStringList{"shouldCancelAuthentication", "didFail(connection)"}));
        // A refused login is a real failure, not a replaced fetch.
        EXPECT_EQ(delegate->failureCodes(), std::vector<int>{QNetworkReply::OperationCanceledError});
        EXPECT_TRUE(output.text().contains("Task Authentication Required\n"));
        EXPECT_TRUE(output.text().contains("URLSession failed with error: "));
        // Not cancelled and no credential: the refusal stands.
        delegate->clear();
        delegate->shouldCancelAuthentication = false;
        delegate->credential.reset();
        // The same session is started again. It asks whether to cancel, asks for a credential,
        // gets none and fails.
        session->start();
        ASSERT_TRUE(waitForOutcomes(1));
        settle();
        EXPECT_EQ(delegate->mainThreadCalls(),
                  (QStringList{"shouldCancelAuthentication", "credential", "didFail(connection)"}));
    }
}

TEST_F(SessionConnection, ARejectedCredentialIsCancelledWithoutAskingAgain) {
    server.setRoute("/ntlm", HttpResponseScript::unauthorized("NTLM"));
    delegate->shouldCancelAuthentication = false;
    delegate->credential = VellumCredential{"user", "secret"};
    auto session = makeSession("/ntlm");
    session->start();
    ASSERT_TRUE(waitForOutcomes(1));
    settle();
    // The server refuses the given credential. The delegate is asked once for each step, and the
    // fetch then fails without asking again.
    EXPECT_EQ(delegate->mainThreadCalls(),
              (QStringList{"shouldCancelAuthentication", "credential", "didFail(connection)"}));
}

TEST_F(SessionConnection, WaitsForTheNetworkAndConnectsOnceWhenItReturns) {
    server.setRoute("/feed.xml", HttpResponseScript::ok(rssDocument({"A"})));
    reachability->setReachable(false);
    auto session = makeSession("/feed.xml");
    // A second session on the same path is made but never started; it must send no request.
    auto idle = makeSession("/feed.xml");
    EXPECT_FALSE(session->isReachable());
    session->start();
    settle();
    // While the network is unreachable, start sends nothing and reports nothing.
    EXPECT_EQ(server.hitCount("/feed.xml"), 0);
    EXPECT_TRUE(delegate->calls().empty());
    reachability->setReachable(true);
    // Reporting reachable twice must still lead to a single request.
    reachability->setReachable(true);
    ASSERT_TRUE(waitForOutcomes(1));
    settle();
    EXPECT_TRUE(session->isReachable());
    // The idle session, never started, stays quiet.
    EXPECT_EQ(server.hitCount("/feed.xml"), 1);
    EXPECT_EQ(delegate->outcomes(), 1);
}

TEST_F(SessionConnection, ASecondStartCancelsTheRunningTransfer) {
    HttpResponseScript slow = HttpResponseScript::ok(rssDocument({"A"}));
    // The first answer is delayed by 300 ms, so the second start comes while it is still running.
    slow.delayMs = 300;
    server.setRouteSequence("/feed.xml", {slow, HttpResponseScript::ok(rssDocument({"A", "B"}))});
    auto session = makeSession("/feed.xml");
    session->start();
    // Waiting for the first hit makes sure the first transfer is in flight before the restart.
    ASSERT_TRUE(waitUntil([&] { return server.hitCount("/feed.xml") == 1; }));
    session->start();
    ASSERT_TRUE(waitForOutcomes(2));
    settle();
    // The first transfer ends as a connection failure; then the second, which got the two-item
    // answer, is parsed.
    EXPECT_EQ(delegate->mainThreadCalls(),
              (QStringList{"didFail(connection)", "didDetectFeedKind(RSS)", "didFinishParsing(2)"}));
    // Marked as replaced, so a subscription can tell it from a real failure.
    EXPECT_EQ(delegate->failureCodes(), std::vector<int>{VellumSessionError::replacedCode});
}

TEST_F(SessionConnection, DestroyingASessionMidTransferReportsNothing) {
    HttpResponseScript slow = HttpResponseScript::ok(rssDocument({"A"}));
    slow.delayMs = 200;
    server.setRoute("/feed.xml", slow);
    {
        // The session goes out of scope while the 200 ms delayed answer is still pending.
        auto session = makeSession("/feed.xml");
        session->start();
        ASSERT_TRUE(waitUntil([&] { return server.hitCount("/feed.xml") == 1; }));
    }
    settle();
    // No delegate call at all, neither a failure nor a result.
    EXPECT_TRUE(delegate->calls().empty());
}
