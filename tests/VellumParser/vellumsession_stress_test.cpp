#include <gtest/gtest.h>

#include "sessiontestfixture.h"

using namespace testsupport;

namespace {
class SessionOverlap : public SessionTest {};
} // namespace

// Many fetches of one session overlap: parses handed data, network fetches that
// replace each other, and the main thread marking entries while they run. Each
// parse fills a feed of its own; the session's feed stays one object whose entries
// all point back at it. Run under the sanitizers, this also shows no parse touches
// what the main thread reads.
TEST_F(SessionOverlap, OverlappingStartsNeverShareAFeedUnderConstruction) {
    QStringList titles;
    for (int i = 0; i < 50; ++i)
        titles << QStringLiteral("Entry %1").arg(i);
    const QByteArray document = rssDocument(titles);
    HttpResponseScript slow = HttpResponseScript::ok(document);
    slow.delayMs = 5;
    server.setRoute("/feed.xml", slow);
    auto session = makeSession("/feed.xml");
    session->start();
    ASSERT_TRUE(waitForOutcomes(1));
    const VellumFeedPtr feed = session->feed();
    ASSERT_EQ(feed->entries().size(), 50u);

    constexpr int rounds = 60;
    int starts = 1;
    for (int round = 0; round < rounds; ++round) {
        session->start(document);
        ++starts;
        if (round % 3 == 0) {
            session->start();
            ++starts;
        }
        for (const VellumEntryPtr& entry : session->feed()->entries())
            entry->setState(round % 2 ? VellumEntry::State::read : VellumEntry::State::unread);
        drainEvents(1);
    }
    ASSERT_TRUE(waitForOutcomes(starts));
    settle();
    EXPECT_EQ(delegate->outcomes(), starts) << "each start ends exactly once";
    EXPECT_EQ(session->feed(), feed) << "the session keeps refilling its one feed object";
    ASSERT_EQ(feed->entries().size(), 50u);
    for (const VellumEntryPtr& entry : feed->entries())
        EXPECT_EQ(entry->feed(), feed);
    for (const auto& call : delegate->calls()) {
        if (call.name.startsWith("did")) {
            EXPECT_TRUE(call.onMainThread) << call.name.toStdString();
        }
    }
}
