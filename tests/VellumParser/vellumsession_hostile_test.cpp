#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>
#include <string>
#include <type_traits>
#include <zlib.h>

#include "VellumParser/httptransfer.h"
#include "VellumParser/networkscheduler.h"
#include "VellumParser/vellumicondiscovery.h"
#include "sessiontestfixture.h"
#include "platform/logging.h"
#include "support/debugcategory.h"
#include "support/stdoutcapture.h"

using namespace testsupport;

namespace {

// What a server that may be hostile can do to a fetch: endless bodies, broken
// compression, redirects away from the web, silence.
class HostileServer : public SessionTest {
  protected:
    void TearDown() override {
        NetworkScheduler::forCurrentThread().setLimits(NetworkScheduler::defaultMaximumTransfers,
                                                       NetworkScheduler::defaultMaximumPerHost);
        NetworkScheduler::setTransferTimeoutMs(NetworkScheduler::defaultTransferTimeoutMs);
        NetworkScheduler::setTransferDeadlineMs(NetworkScheduler::defaultTransferDeadlineMs);
        NetworkScheduler::setSlowTransferMs(NetworkScheduler::defaultSlowTransferMs);
        HttpTransfer::setBodyLimit(HttpTransfer::maximumBodyBytes);
    }
};

constexpr qint64 mebibyte = 1024 * 1024;

enum class Wrapper { gzip, zlib, rawDeflate };

QByteArray compressed(const QByteArray& data, Wrapper wrapper) {
    z_stream stream{};
    const int windowBits = wrapper == Wrapper::gzip   ? 16 + MAX_WBITS
                           : wrapper == Wrapper::zlib ? MAX_WBITS
                                                      : -MAX_WBITS;
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

HttpResponseScript encoded(const QByteArray& body, const QByteArray& encoding) {
    HttpResponseScript script = HttpResponseScript::ok(body);
    script.headers.append(qMakePair(QByteArray("Content-Encoding"), encoding));
    return script;
}

QByteArray fiftyEntryFeed() {
    QStringList titles;
    for (int i = 0; i < 50; ++i)
        titles << QStringLiteral("Entry number %1 with a title long enough to compress").arg(i);
    return rssDocument(titles);
}

// The most bytes the kernel may hold for one loopback connection besides what the
// client read: its receive buffer and the server's send buffer at their largest.
qint64 socketBufferBytes() {
    const auto largest = [](const char* path) {
        QFile file(QString::fromLatin1(path));
        if (!file.open(QIODevice::ReadOnly))
            return qint64(64 * mebibyte);
        return QString::fromLatin1(file.readAll()).simplified().split(QLatin1Char(' ')).value(2).toLongLong();
    };
    return largest("/proc/sys/net/ipv4/tcp_rmem") + largest("/proc/sys/net/ipv4/tcp_wmem");
}

} // namespace

// However busy the main thread is, an endless body is cut at the cap where it is read,
// on the scheduler's network thread: the main thread is held from the first request
// until the client has closed the connection, so a cut that waited for its queue would
// never come. What the client accepted stays within the cap, the sockets' buffers and
// what Qt may read before its read limit reaches its own thread. Read behind the main
// queue, the body streamed for as long as the hold lasted (100 to 320 MiB).
TEST_F(HostileServer, AnEndlessBodyIsReadNoFurtherThanTheCap) {
    // A small cap keeps the sanitizer builds quick; the cut does not depend on its size.
    constexpr qsizetype cap = 2 * mebibyte;
    HttpTransfer::setBodyLimit(cap);
    HttpTestServerThread remote;
    // Until its read limit reaches its own thread, Qt reads a body that comes faster
    // than it drains (a sanitizer build on a loaded core) in one loop that never looks
    // at its queue: neither the limit, nor an abort, nor another request of the manager
    // gets through. A server across a network cannot outpace it; on loopback the body
    // starts a moment after the request, once the limit is on its way.
    HttpResponseScript endless = HttpResponseScript::endlessBody();
    endless.delayMs = 200;
    remote.call([&](HttpTestServer& s) {
        s.setRoute("/endless", endless);
        s.setRoute("/favicon.ico", HttpResponseScript::ok("FAV", "image/x-icon"));
    });
    const auto onServer = [&](auto query) {
        std::invoke_result_t<decltype(query), HttpTestServer&> result{};
        remote.call([&](HttpTestServer& s) { result = query(s); });
        return result;
    };
    const auto hits = [&] { return onServer([](HttpTestServer& s) { return s.hitCount("/endless"); }); };
    const auto abandoned = [&] { return onServer([](HttpTestServer& s) { return s.abandonedStreams(); }); };
    // Runs the main loop until the endless page is asked for the n-th time, then holds
    // the main thread until that stream is abandoned. The deadlines only guard
    // against a hang.
    const auto isClosedWhileMainThreadIsHeld = [&](int n) {
        if (!waitUntil([&] { return hits() >= n; }, 120000))
            return false;
        const QDeadlineTimer guard(120000);
        while (abandoned() < n && !guard.hasExpired())
            QThread::msleep(5);
        return abandoned() >= n;
    };
    const testsupport::DebugCategoryOn debugOn(platform::logging::network());
    // Read before any check: a failure is printed to the captured output too.
    auto output = std::make_optional<StdoutCapture>();

    auto session = VellumSession::create(remote.url("/endless"), reachability);
    session->setDelegate(delegate);
    session->start();
    const bool isSessionClosed = isClosedWhileMainThreadIsHeld(1);
    const bool sessionEnded = waitForOutcomes(1, 120000);
    settle();

    // The same for the start page of an icon search, which then goes on to favicon.ico.
    bool done = false;
    std::optional<QByteArray> icon;
    VellumIconDiscovery::start(remote.url("/endless"), [&](VellumDiscovery::IconSearch search) {
        done = true;
        icon = std::move(search.icon);
    });
    const bool isIconPageClosed = isClosedWhileMainThreadIsHeld(2);
    waitUntil([&] { return done; }, 120000);
    HttpTransfer::setBodyLimit(HttpTransfer::maximumBodyBytes);
    const QString text = output->text();
    output.reset();
    ASSERT_TRUE(isSessionClosed) << text.toStdString();
    ASSERT_TRUE(isIconPageClosed) << text.toStdString();
    ASSERT_TRUE(sessionEnded);
    EXPECT_EQ(delegate->mainThreadCalls(), QStringList{"didFail(connection)"});
    ASSERT_TRUE(done);
    EXPECT_EQ(icon, QByteArray("FAV"));

    // Each body failed with the cap's error and was never kept beyond the cap.
    EXPECT_TRUE(text.contains(
        QStringLiteral("URLSession failed with error: The response is larger than %1 bytes").arg(cap)))
        << text.toStdString();
    const QRegularExpression stop(
        QStringLiteral("Stopped reading \\S+/endless at (\\d+) bytes; at most (\\d+) bytes waited"));
    int cuts = 0;
    for (auto match = stop.globalMatch(text); match.hasNext(); ++cuts) {
        const QRegularExpressionMatch found = match.next();
        EXPECT_LE(found.captured(1).toLongLong(), cap);
        RecordProperty("mostWaitedBytes" + std::to_string(cuts), found.captured(2).toStdString());
    }
    EXPECT_EQ(cuts, 2) << text.toStdString();
    // Before its read limit reaches its thread Qt reads what comes: some MiB under load,
    // allowed for here up to a whole default cap.
    const qint64 bound = cap + socketBufferBytes() + HttpTransfer::maximumBodyBytes;
    const QList<qint64> accepted = onServer([](HttpTestServer& s) { return s.abandonedStreamBytes(); });
    ASSERT_EQ(accepted.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_LE(accepted[i], bound) << "stream " << i;
        RecordProperty("acceptedBytes" + std::to_string(i), std::to_string(accepted[i]));
    }
}

// A broken or oversized compressed body is a failed transfer, never a shorter feed.
TEST_F(HostileServer, CompressedBodiesDecodeWholeOrFailTheConnection) {
    const QByteArray feed = fiftyEntryFeed();
    const QByteArray gzip = compressed(feed, Wrapper::gzip);
    QByteArray corrupt = gzip;
    for (qsizetype i = corrupt.size() * 7 / 10; i < corrupt.size() * 7 / 10 + 8; ++i)
        corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5a);
    const QByteArray cutShort = gzip.left(gzip.size() * 7 / 10);
    // Inflating a whole default cap takes tens of seconds in a sanitizer build on a
    // loaded core; the cut does not depend on its size.
    constexpr qsizetype cap = mebibyte;
    HttpTransfer::setBodyLimit(cap);
    const QByteArray bomb = compressed(QByteArray(4 * cap, ' '), Wrapper::gzip);
    struct Row {
        const char* name;
        HttpResponseScript script;
        QStringList expected;
    };
    const QStringList parsed = {"didDetectFeedKind(RSS)", "didFinishParsing(50)"};
    const QStringList failed = {"didFail(connection)"};
    const std::vector<Row> rows = {
        // Every encoding servers use reads the whole feed.
        {"gzip", encoded(gzip, "gzip"), parsed},
        {"two gzip members",
         encoded(compressed(feed.left(100), Wrapper::gzip) + compressed(feed.mid(100), Wrapper::gzip),
                 "gzip"),
         parsed},
        {"deflate with zlib header", encoded(compressed(feed, Wrapper::zlib), "deflate"), parsed},
        {"raw deflate", encoded(compressed(feed, Wrapper::rawDeflate), "deflate"), parsed},
        {"identity", encoded(feed, "identity"), parsed},
        // What fails.
        {"corrupted after 70 percent", encoded(corrupt, "gzip"), failed},
        {"cut short, length matching", encoded(cutShort, "gzip"), failed},
        {"expands past the cap", encoded(bomb, "gzip"), failed},
        {"unknown encoding", encoded(feed, "br"), failed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        delegate->clear();
        server.setRoute("/feed.xml", row.script);
        auto session = makeSession("/feed.xml");
        session->start();
        ASSERT_TRUE(waitForOutcomes(1));
        settle();
        EXPECT_EQ(delegate->mainThreadCalls(), row.expected);
        EXPECT_EQ(server.requestsFor("/feed.xml").last().header("Accept-Encoding"), "gzip, deflate");
    }
}

TEST_F(HostileServer, SilenceAndEndlessHeadersEndAsTimedOut) {
    NetworkScheduler::setTransferTimeoutMs(300);
    HttpResponseScript silent = HttpResponseScript::ok(rssDocument({"A"}));
    // Never within the test, however slowly its time-out fires on a loaded machine.
    silent.delayMs = 10 * 60 * 1000;
    HttpResponseScript endlessHeader = HttpResponseScript::endlessHeader();
    endlessHeader.streamIntervalMs = 20;
    for (const auto& [path, script] : {std::pair{"/silent", silent}, std::pair{"/header", endlessHeader}}) {
        SCOPED_TRACE(path);
        delegate->clear();
        server.setRoute(path, script);
        const testsupport::DebugCategoryOn debugOn(platform::logging::network());
        StdoutCapture output;
        auto session = makeSession(path);
        session->start();
        ASSERT_TRUE(waitForOutcomes(1));
        EXPECT_EQ(delegate->mainThreadCalls(), QStringList{"didFail(connection)"});
        EXPECT_TRUE(output.text().contains("URLSession failed with error: The request timed out.\n"))
            << output.text().toStdString();
    }
}

// Transfers wait for a turn; one that waits too long times out without a request.
TEST_F(HostileServer, AFetchWaitingForItsTurnTimesOut) {
    NetworkScheduler::forCurrentThread().setLimits(1, 1);
    // The holder keeps the only turn however long the wait takes on a loaded machine: it
    // begins with the default silence time-out and never turns slow.
    NetworkScheduler::setSlowTransferMs(NetworkScheduler::defaultTransferDeadlineMs);
    HttpResponseScript trickle = HttpResponseScript::endlessBody();
    trickle.streamIntervalMs = 20;
    server.setRoute("/trickle", trickle);
    server.setRoute("/feed.xml", HttpResponseScript::ok(rssDocument({"A"})));
    auto holder = makeSession("/trickle");
    holder->start();
    ASSERT_TRUE(waitUntil([&] { return server.hitCount("/trickle") == 1; }));
    NetworkScheduler::setTransferTimeoutMs(300);
    const testsupport::DebugCategoryOn debugOn(platform::logging::network());
    StdoutCapture output;
    auto waiting = makeSession("/feed.xml");
    waiting->start();
    ASSERT_TRUE(waitForOutcomes(1));
    EXPECT_EQ(delegate->mainThreadCalls(), QStringList{"didFail(connection)"});
    EXPECT_TRUE(output.text().contains("The request timed out."));
    EXPECT_EQ(server.hitCount("/feed.xml"), 0);
    holder.reset();
    settle();
}

// A server that drips its feeds, a few bytes at a time and never silent, holds a
// transfer until its deadline; while it does, it holds none of its host's turns.
TEST_F(HostileServer, DrippingTransfersEndAtTheirDeadlineAndLeaveTheHostToOthers) {
    HttpResponseScript drip = HttpResponseScript::endlessBody();
    drip.streamIntervalMs = 20;
    server.setRoute("/drip", drip);
    server.setRoute("/feed.xml", HttpResponseScript::ok(rssDocument({"A"})));

    // Six drips take every turn of the host; a normal feed there is still fetched.
    NetworkScheduler::setSlowTransferMs(100);
    std::vector<std::shared_ptr<VellumSession>> drips;
    for (int i = 0; i < NetworkScheduler::defaultMaximumPerHost; ++i) {
        drips.push_back(makeSession("/drip"));
        drips.back()->start();
    }
    ASSERT_TRUE(
        waitUntil([&] { return server.hitCount("/drip") == NetworkScheduler::defaultMaximumPerHost; }));
    auto normal = makeSession("/feed.xml");
    normal->start();
    ASSERT_TRUE(waitUntil([&] { return delegate->count("didFinishParsing") == 1; }, 30000));
    EXPECT_EQ(delegate->count("didFail"), 0) << "the drips run on";
    drips.clear();
    settle();

    // A drip is cut off at the deadline.
    delegate->clear();
    NetworkScheduler::setTransferDeadlineMs(300);
    const testsupport::DebugCategoryOn debugOn(platform::logging::network());
    StdoutCapture output;
    auto cutOff = makeSession("/drip");
    cutOff->start();
    ASSERT_TRUE(waitForOutcomes(1));
    EXPECT_EQ(delegate->mainThreadCalls(), QStringList{"didFail(connection)"});
    EXPECT_TRUE(output.text().contains("The transfer took longer than 0.3 seconds."))
        << output.text().toStdString();
}

// Timers that run out on their own are children of the thread's event dispatcher.
int pendingSingleShotTimers() {
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    int count = 0;
    for (QObject* child : dispatcher->children())
        count += int(dispatcher->registeredTimers(child).size());
    return count;
}

// A finished fetch takes its deadline with it: thousands of fetches a start would
// otherwise leave thousands of timers waiting out the deadline, and every timer the
// thread starts or moves walks them all.
TEST_F(HostileServer, FinishedTransfersLeaveNoTimerBehind) {
    server.setRoute("/feed.xml", HttpResponseScript::ok(rssDocument({"A"})));
    settle();
    const int before = pendingSingleShotTimers();
    std::vector<std::shared_ptr<VellumSession>> sessions;
    for (int i = 0; i < 5; ++i) {
        sessions.push_back(makeSession("/feed.xml"));
        sessions.back()->start();
    }
    ASSERT_TRUE(waitUntil([&] { return delegate->count("didFinishParsing") == 5; }));
    settle();
    EXPECT_EQ(pendingSingleShotTimers(), before);
}

// However many subscriptions refresh at once, one host sees at most the per-host
// number of requests at a time, and all of them see at most the overall number, with
// one network manager or two sharing the transfers.
TEST_F(HostileServer, ManySessionsShareBoundedTurns) {
    HttpResponseScript slow = HttpResponseScript::ok(rssDocument({"A"}));
    slow.delayMs = 20;
    struct Row {
        const char* name;
        int lanes;
        int total;
        int perHost;
        int expectedAtMost;
    };
    NetworkScheduler& scheduler = NetworkScheduler::forCurrentThread();
    const auto restoreLanes =
        qScopeGuard([&] { scheduler.setSpreadLanes(NetworkScheduler::defaultSpreadLanes()); });
    for (const Row& row :
         {Row{"per host, one manager", 1, NetworkScheduler::defaultMaximumTransfers,
              NetworkScheduler::defaultMaximumPerHost, NetworkScheduler::defaultMaximumPerHost},
          Row{"per host, two managers", 2, NetworkScheduler::defaultMaximumTransfers,
              NetworkScheduler::defaultMaximumPerHost, NetworkScheduler::defaultMaximumPerHost},
          Row{"in all, one manager", 1, 3, 6, 3}, Row{"in all, two managers", 2, 3, 6, 3}}) {
        SCOPED_TRACE(row.name);
        scheduler.setSpreadLanes(row.lanes);
        scheduler.setLimits(row.total, row.perHost);
        HttpTestServer host;
        host.setRoute("/feed.xml", slow);
        delegate->clear();
        std::vector<std::shared_ptr<VellumSession>> sessions;
        for (int i = 0; i < 20; ++i) {
            sessions.push_back(VellumSession::create(host.url("/feed.xml"), reachability));
            sessions.back()->setDelegate(delegate);
            sessions.back()->start();
        }
        ASSERT_TRUE(waitForOutcomes(20));
        settle();
        EXPECT_EQ(delegate->mainThreadCalls().count("didFinishParsing(1)"), 20);
        EXPECT_LE(host.maxConcurrentRequests(), row.expectedAtMost);
        EXPECT_GT(host.maxConcurrentRequests(), 1);
    }
}

// Cookies set during one connection go with its redirects and end with it.
TEST_F(HostileServer, CookiesLastOneConnection) {
    HttpResponseScript setCookie = HttpResponseScript::redirect(server.url("/feed.xml").toString(), 302);
    setCookie.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("consent=yes; Path=/")));
    server.setRoute("/start", setCookie);
    server.setRoute("/feed.xml", HttpResponseScript::ok(rssDocument({"A"})));
    auto session = makeSession("/start");
    session->start();
    ASSERT_TRUE(waitForOutcomes(1));
    server.setRoute("/start", HttpResponseScript::redirect(server.url("/feed.xml").toString(), 302));
    session->start();
    ASSERT_TRUE(waitForOutcomes(2));
    const auto requests = server.requestsFor("/feed.xml");
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].header("Cookie"), "consent=yes");
    EXPECT_TRUE(requests[1].header("Cookie").isNull());
    EXPECT_TRUE(server.requestsFor("/start")[1].header("Cookie").isNull());
}
