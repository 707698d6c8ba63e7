/*
 * Shared fixture for session tests. Each test gets a local HTTP server, a fake reachability that
 * starts as reachable, and one recording delegate, and builds sessions for server paths wired to
 * that delegate. Two helpers produce RSS and HTML pages to serve. The fixture can wait until
 * enough fetch outcomes are recorded, and can settle pending work.
 */
#pragma once

#include <QThreadPool>
#include <gtest/gtest.h>
#include <memory>

#include "recordingsessiondelegate.h"
#include "support/eventloop.h"
#include "support/fakereachability.h"
#include "support/httptestserver.h"
#include "support/threadjoin.h"
#include "VellumParser/vellumsession.h"

namespace testsupport {

inline QByteArray rssDocument(const QStringList& titles,
                              const QString& siteLink = QStringLiteral("http://127.0.0.1/")) {
    // Titles are inserted as given, without XML escaping, so callers pass titles free of '&' and
    // '<'.
    QByteArray items;
    for (const QString& title : titles)
        items += "<item><title>" + title.toUtf8() + "</title></item>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss "
           "version=\"2.0\"><channel><title>Feed</title><link>" +
           siteLink.toUtf8() + "</link>" + items + "</channel></rss>";
}

// A page in well-formed markup whose head announces `links` (title, href) as RSS feeds.
inline QByteArray pageWithFeedLinks(const QList<QPair<QString, QString>>& links) {
    QByteArray head;
    for (const auto& [title, href] : links)
        head += "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"" + title.toUtf8() +
                "\" href=\"" + href.toUtf8() + "\"/>";
    return "<html><head><title>Site</title>" + head + "</head><body><p>Hello</p></body></html>";
}

class SessionTest : public ::testing::Test {
  protected:
    HttpTestServer server;
    std::shared_ptr<testsupport::FakeReachability> reachability =
        std::make_shared<testsupport::FakeReachability>(true);
    std::shared_ptr<RecordingSessionDelegate> delegate = std::make_shared<RecordingSessionDelegate>();

    std::shared_ptr<VellumSession> makeSession(const QString& path) {
        // Every session made in one test shares the same delegate, so its call counts add up
        // across sessions.
        auto session = VellumSession::create(server.url(path), reachability);
        session->setDelegate(delegate);
        return session;
    }
    bool waitForOutcomes(int count, int timeoutMs = 10000) {
        // Only finished, failed and discovered outcomes count toward the target; the result is
        // waitUntil's.
        return waitUntil([&] { return delegate->outcomes() >= count; }, timeoutMs);
    }
    // Lets work already under way on the pool and the main queue finish.
    static void settle() {
        // The first drain runs queued main-queue work that may start pool tasks; waiting for the
        // pool lets those finish, and the second drain runs what they posted back to the main
        // queue.
        drainEvents();
        waitForPool(*QThreadPool::globalInstance());
        drainEvents();
    }
};

} // namespace testsupport
