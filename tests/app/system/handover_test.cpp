/*
 * Covers how addresses and files handed to the program become subscriptions and how a later
 * start's request reaches the running one. openArguments acts only between registerSystemObservers
 * and unregisterSystemObservers. It adds only web feeds that have a host, selects and explains an
 * address already subscribed, and appends OPML imports in order. argumentsForOpen turns a command
 * line into addresses, and DesktopApplicationService receives them over the session bus. Most
 * tests build a SystemEventsFixture and inspect the feeds manager, the fetch counter and the
 * windows it records.
 */
#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "app/statusmenu/menuextramanager.h"
#include "app/system/systemeventhandler.h"
#include "app/system/desktopapplication.h"
#include "model/feedgroup.h"
#include "model/feedsmanager.h"
#include "platform/notificationcenter.h"
#include "support/alerttestsupport.h"
#include "support/eventloop.h"
#include "systemeventstestsupport.h"
#include "ui/uisyncdispatcher.h"

namespace {

// One entry per top-level feed: the session URL for a subscription, or "group " and its name for
// anything else, so groups and feeds can be compared in one list.
QStringList topLevelAddresses(AppDelegate& app) {
    QStringList addresses;
    for (const FeedPtr& feed : app.feedsManager().feeds()) {
        if (auto item = std::dynamic_pointer_cast<FeedItem>(feed))
            addresses << item->vellumSession().url().toString();
        else
            addresses << "group " + feed->name();
    }
    return addresses;
}

// Wraps the outlines in a minimal OPML 1.0 document. A failed open ends this helper through the
// assertion, and nothing is written.
void writeOpml(const QString& path, const QString& body) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("<?xml version=\"1.0\"?><opml version=\"1.0\"><body>" + body + "</body></opml>").toUtf8());
}

} // namespace

TEST(Handover, AddressesSubscribeOnlyAsWebFeedsWithAHost) {
    struct Row {
        const char* text;
        // An empty expectation means the address must add nothing, announce nothing and fetch
        // nothing.
        const char* subscribed; // empty: nothing added
    } rows[] = {
        {"feed://127.0.0.1/a.xml", "http://127.0.0.1/a.xml"},
        {"feed:https://127.0.0.1/b.xml", "https://127.0.0.1/b.xml"},
        {"https://127.0.0.1/c.xml", "https://127.0.0.1/c.xml"},
        {"http://127.0.0.1/d.xml", "http://127.0.0.1/d.xml"},
        // The model's rule compares schemes as written.
        {"FEED://127.0.0.1/e.xml", ""},
        {"feed:file:///etc/passwd", ""},
        {"feed:", ""},
        {"http://", ""},
        {"mailto:someone@example.org", ""},
        {"javascript:alert(1)", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // A fresh fixture per row, so feeds and fetch counts never carry over between rows.
        SystemEventsFixture f;
        f.app->registerSystemObservers();
        std::vector<const void*> announced;
        auto observation = platform::NotificationCenter::defaultCenter().addObserver(
            "NewFeedWindowControllerDidAddFeed", nullptr,
            [&](const platform::Notification& n) { announced.push_back(n.object); });
        f.app->systemEventHandler().openArguments({row.text});
        const QString expected = QString::fromUtf8(row.subscribed);
        if (expected.isEmpty()) {
            EXPECT_TRUE(f.app->feedsManager().feeds().empty());
            EXPECT_TRUE(announced.empty());
            EXPECT_EQ(f.sessions.fetches(), 0);
            continue;
        }
        // Exactly one top-level subscription, at the normalised address.
        ASSERT_EQ(topLevelAddresses(*f.app), QStringList{expected});
        auto item = std::dynamic_pointer_cast<FeedItem>(f.app->feedsManager().feeds().front());
        EXPECT_EQ(item->delegate(), UISyncDispatcher::shared());
        // A successful handover gives the new subscription the shared UI dispatcher as delegate, a
        // rate of 30, a running timer and one fetch, and announces it once.
        EXPECT_EQ(item->updateRate(), 30);
        EXPECT_TRUE(item->vellumSessionTimer());
        EXPECT_EQ(f.sessions.fetches(), 1);
        EXPECT_EQ(announced, std::vector<const void*>{item.get()});
    }
}

TEST(Handover, OnlyBetweenRegistrationAndUnregistration) {
    SystemEventsFixture f;
    // Before the start sequence (the first-run splash) nothing is taken.
    f.app->systemEventHandler().openArguments({"feed://127.0.0.1/a.xml"});
    EXPECT_TRUE(f.app->feedsManager().feeds().empty());
    f.app->registerSystemObservers();
    f.app->systemEventHandler().openArguments({"feed://127.0.0.1/a.xml", "https://127.0.0.1/b.xml"});
    // Several addresses in one call are added in the order given.
    EXPECT_EQ(topLevelAddresses(*f.app), QStringList({"http://127.0.0.1/a.xml", "https://127.0.0.1/b.xml"}));
    f.app->unregisterSystemObservers();
    f.app->systemEventHandler().openArguments({"feed://127.0.0.1/c.xml"});
    // After unregistering the count stays at the two added while registered.
    EXPECT_EQ(f.app->feedsManager().feeds().size(), 2u);
}

TEST(Handover, AnAddressAlreadySubscribedIsSelectedAndExplainedNotAddedAgain) {
    SystemEventsFixture f;
    f.app->registerSystemObservers();
    // In a group, named by its feed: found wherever it is, compared as stored.
    FeedItemPtr existing =
        FeedItem::create("Alpha News", QUrl("http://127.0.0.1/a.xml"), 30, {}, {}, f.sessions.factory());
    f.app->feedsManager().appendFeeds({makeGroup("G", {existing})});
    std::vector<const void*> announced;
    auto observation = platform::NotificationCenter::defaultCenter().addObserver(
        "NewFeedWindowControllerDidAddFeed", nullptr,
        [&](const platform::Notification& n) { announced.push_back(n.object); });
    const int fetchesBefore = f.sessions.fetches();

    for (const char* text :
         {"feed://127.0.0.1/a.xml", "http://127.0.0.1/a.xml", "feed:http://127.0.0.1/a.xml"}) {
        SCOPED_TRACE(text);
        // Cleared each time so the check sees only this iteration's selection.
        f.windows->shownInBrowser.clear();
        f.app->systemEventHandler().openArguments({text});
        EXPECT_EQ(f.app->feedsManager().feeds().size(), 1u);
        EXPECT_EQ(f.windows->shownInBrowser, std::vector<FeedPtr>{existing});
        QMessageBox* alert = shownAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->text(), "Already subscribed");
        EXPECT_EQ(alert->informativeText(),
                  "“Alpha News” is already in your library, so it was not added again.");
        // The alert is dismissed and events drained so the next iteration finds its own alert.
        click(*alert, "OK");
        testsupport::drainEvents();
    }
    EXPECT_TRUE(announced.empty());
    // No fetch is started for any duplicate.
    EXPECT_EQ(f.sessions.fetches(), fetchesBefore);
}

TEST(Handover, OpenedOpmlFilesAreAppendedInOrderWithEveryNestedSubscriptionReporting) {
    SystemEventsFixture f;
    QTemporaryDir files;
    // The upper-case extension of b.OPML is accepted. a.xml, though valid OPML, contributes
    // nothing to the expected result.
    const QString b = files.filePath("b.OPML"), a = files.filePath("a.xml"), c = files.filePath("c.opml");
    writeOpml(
        b, R"(<outline text="B" xmlUrl="http://127.0.0.1/b.xml"/>)"
           R"(<outline text="Group"><outline text="Inner" xmlUrl="http://127.0.0.1/inner.xml"/></outline>)");
    writeOpml(a, R"(<outline text="A" xmlUrl="http://127.0.0.1/a.xml"/>)");
    writeOpml(c, R"(<outline text="C" xmlUrl="http://127.0.0.1/c.xml"/>)");
    f.app->feedsManager().appendFeeds({makeFeedItem(f.sessions, "Existing")});
    f.app->registerSystemObservers();

    // Paths as a later start forwards them, and a file: URL.
    f.app->systemEventHandler().openArguments(argumentsForOpen({"b.OPML", "a.xml"}, files.path()) +
                                              QStringList{QUrl::fromLocalFile(c).toString()});
    // Four top-level entries: Existing, B, Group and C.
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.app->feedsManager().feeds().size() == 4; }));
    testsupport::drainEvents();
    const auto& feeds = f.app->feedsManager().feeds();
    // mid(1) skips the feed that was there before; the file order b then c is kept.
    EXPECT_EQ(topLevelAddresses(*f.app).mid(1),
              QStringList({"http://127.0.0.1/b.xml", "group Group", "http://127.0.0.1/c.xml"}));
    const std::vector<FeedPtr> imported(feeds.begin() + 1, feeds.end());
    // feedItems also yields the subscription nested in Group, so Inner is checked as well.
    for (const FeedItemPtr& item : FeedsManager::feedItems(imported)) {
        SCOPED_TRACE(item->name().toStdString());
        EXPECT_EQ(item->delegate(), UISyncDispatcher::shared());
        // Imported subscriptions start updating at once.
        EXPECT_TRUE(item->vellumSessionTimer());
    }
    EXPECT_EQ(FeedsManager::feedItems(feeds).size(), 4u);
    // B, Inner and C are fetched once each.
    EXPECT_EQ(f.sessions.fetches(), 3) << "the imported ones, not the one already there";
}

TEST(Handover, AnOpenedImportOfManyIsFetchedAndShownInTheMenuAtOnce) {
    SystemEventsFixture f;
    QTemporaryDir files;
    QString outlines;
    for (int i = 0; i < 40; ++i)
        outlines += QStringLiteral(R"(<outline text="F%1" xmlUrl="http://127.0.0.1/%1.xml"/>)").arg(i);
    writeOpml(files.filePath("many.opml"), outlines);
    f.app->registerSystemObservers();
    f.app->requestMenuUpdate();
    MenuExtraManager& menu = f.app->menuExtraManager();
    // The menu is brought to rest first, so the later pending state can only come from the import.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !menu.isMenuUpdatePending(); }));

    f.app->systemEventHandler().openArguments({QUrl::fromLocalFile(files.filePath("many.opml")).toString()});
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.app->feedsManager().feeds().size() == 40; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.sessions.fetches() == 40; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !menu.isMenuUpdatePending(); }));
    QStringList titles;
    for (const QAction* item : menu.menu()->actions())
        titles << item->text().section(QStringLiteral(" ("), 0, 0);
    EXPECT_TRUE(titles.contains("F0") && titles.contains("F39")) << titles.join(", ").toStdString();
}

TEST(Handover, CommandLineBecomesAddressesForOpen) {
    // Addresses with a scheme pass unchanged whatever its case. Paths become file: URLs against
    // the working folder, with "./" removed and spaces percent-encoded. An empty argument is
    // dropped.
    EXPECT_EQ(argumentsForOpen(
                  {"feed://h/x", "FEED:h", "https://h/f", "rel/b.opml", "/abs/c d.opml", "", "./e.opml"},
                  "/work/dir"),
              QStringList({"feed://h/x", "FEED:h", "https://h/f", "file:///work/dir/rel/b.opml",
                           "file:///abs/c%20d.opml", "file:///work/dir/e.opml"}));
    // Dots become slashes behind a leading slash, and "-" becomes "_".
    EXPECT_EQ(applicationObjectPath("org.newsdrop.News-drop"), "/org/newsdrop/News_drop");
}

TEST(Handover, TheBusObjectRepliesAtOnceAndHandsOverOnTheNextTurn) {
    QStringList opened, actions;
    int activations = 0;
    // The three callbacks record opened addresses, named actions and plain activations.
    DesktopApplicationService service({[&](const QStringList& uris) { opened << uris; },
                                       [&](const QString& name) { actions << name; },
                                       [&] { ++activations; }});
    // The process id makes the name unique, so concurrent test runs on one bus do not collide.
    const QString appId = QStringLiteral("org.newsdrop.test.App.p%1").arg(QCoreApplication::applicationPid());
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.registerService(appId));
    ASSERT_TRUE(service.exportOn(bus, appId));

    // A second start, as the program forwards it, from a connection of its own.
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "second-start");
    auto callApplication = [&](const QString& method, const QVariantList& arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(appId, applicationObjectPath(appId),
                                                           "org.freedesktop.Application", method);
        call.setArguments(arguments);
        QDBusPendingCall pending = other.asyncCall(call);
        // The reply arrives while the wait runs the event loop; the handover itself is checked
        // only after drainEvents.
        EXPECT_TRUE(testsupport::waitUntil([&] { return pending.isFinished(); }));
        EXPECT_FALSE(pending.isError()) << pending.error().message().toStdString();
    };
    callApplication("Open", {QStringList{"feed://127.0.0.1/x.xml", "file:///tmp/a.opml"}, QVariantMap()});
    testsupport::drainEvents();
    EXPECT_EQ(opened, QStringList({"feed://127.0.0.1/x.xml", "file:///tmp/a.opml"}));
    callApplication("Activate", {QVariantMap()});
    callApplication("ActivateAction", {QString("show-feeds-browser"), QVariantList(), QVariantMap()});
    testsupport::drainEvents();
    EXPECT_EQ(actions, QStringList{"show-feeds-browser"});
    EXPECT_EQ(activations, 1);
    // Activate and ActivateAction add nothing to the opened list.
    EXPECT_EQ(opened.size(), 2);
    // The extra connection, object and name are removed so later tests on the same bus start
    // clean.
    QDBusConnection::disconnectFromBus("second-start");
    bus.unregisterObject(applicationObjectPath(appId));
    bus.unregisterService(appId);
}
