/*
 * Checks that DesktopNotifications talks to an org.freedesktop.Notifications server on the session
 * bus, with FakeNotificationServer as that server. The first test sends two notifications through
 * a server that lists body-markup and through one that does not. It expects the body escaped only
 * for the first, the summary left as written, and a single capabilities request for both sends.
 * The second test starts with nobody owning the service name and expects the waiting notification
 * to be dropped. It then registers a server under that same name and expects a fresh capabilities
 * request before the next notification goes out.
 */
#include <gtest/gtest.h>

#include "app/notifier/desktopnotifications.h"
#include "fakenotificationserver.h"
#include "support/eventloop.h"

TEST(DesktopNotifications, NotifyCarriesTheDesktopEntryAndEscapesBodiesOnlyForMarkupServers) {
    // Title and body both hold tags and an ampersand, so escaping shows up plainly as &lt;, &gt;
    // and &amp; in the received text.
    const QString title = "<b>R&D</b> has new articles!";
    const QString body = "<b>R&D</b> has 1 new article.";
    struct Row {
        const char* what;
        QStringList capabilities;
        QString expectedBody;
    } rows[] = {
        {"markup server", {"body", "body-markup"}, "&lt;b&gt;R&amp;D&lt;/b&gt; has 1 new article."},
        {"plain server", {"body"}, body},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets its own server, which gives up its per-process name when destroyed at the
        // end of the iteration, so the next row can claim the same name again.
        FakeNotificationServer server(row.capabilities);
        // Registration fails when the session bus is unreachable or the name is already held;
        // nothing below would then answer.
        ASSERT_TRUE(server.isListening);
        DesktopNotifications notifications("org.example.Newsdrop", QDBusConnection::sessionBus(),
                                           server.service());
        // Both wait for the one capabilities answer, then go out in order.
        notifications.deliver(title, body);
        notifications.deliver("second", "x");
        // D-Bus replies arrive asynchronously, so the test waits for both Notify calls before
        // reading them.
        ASSERT_TRUE(testsupport::waitUntil([&] { return server.calls.size() == 2; }));
        // Two notifications but one request: the capabilities answer is used for every
        // notification waiting on it, not asked for per notification.
        EXPECT_EQ(server.capabilityRequests, 1);
        const FakeNotificationServer::Call& call = server.calls[0];
        // The test expects the app name to be the last dot-separated part of the desktop entry id,
        // while the icon and the desktop-entry hint carry the whole id.
        EXPECT_EQ(call.appName, "Newsdrop");
        EXPECT_EQ(call.appIcon, "org.example.Newsdrop");
        EXPECT_EQ(call.summary, title); // the summary is never markup
        EXPECT_EQ(call.body, row.expectedBody);
        EXPECT_EQ(call.hints.value("desktop-entry").toString(), "org.example.Newsdrop");
        // -1 leaves the expiry to the server, as the Notifications specification defines it.
        EXPECT_EQ(call.timeout, -1);
        EXPECT_EQ(server.calls[1].summary, "second");
    }
}

TEST(DesktopNotifications, WithoutAServerNothingBreaksAndALaterServerIsAskedAgain) {
    // Built the same way FakeNotificationServer builds its name, from the process id, so the
    // notifier looks exactly where the later server will appear.
    const QString service =
        QStringLiteral("org.newsdrop.test.Notifications.p%1").arg(QCoreApplication::applicationPid());
    DesktopNotifications notifications("org.example.Newsdrop", QDBusConnection::sessionBus(), service);
    notifications.deliver("lost", "nobody listens");
    // With no owner of the name the capabilities request fails; the queue must empty rather than
    // keep "lost" for a server that turns up later.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !notifications.hasWaitingNotifications(); }));

    FakeNotificationServer server({"body-markup"});
    // Guards against the two name formats drifting apart, which would make the rest of the test
    // wait in vain.
    ASSERT_EQ(server.service(), service);
    notifications.deliver("found", "a & b");
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.calls.size() == 1; }));
    // This server counts only its own requests, so 1 shows that the earlier failed lookup was not
    // kept and the notifier asked again.
    EXPECT_EQ(server.capabilityRequests, 1);
    EXPECT_EQ(server.calls[0].summary, "found");
    // This server lists body-markup without body, and the ampersand is still escaped.
    EXPECT_EQ(server.calls[0].body, "a &amp; b");
}
