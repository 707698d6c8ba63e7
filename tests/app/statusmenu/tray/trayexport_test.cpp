/*
 * Reads and drives the tray menu that the program exports, the way a panel would, over a separate
 * session-bus connection. ExportedTray owns a fake watcher and the program objects. start creates
 * the menu manager with a real TrayStatusItem and waits until an entry registers, keeping its bus
 * name. call sends asynchronous method calls to that name and waits for replies. layout decodes
 * GetLayout into a LayoutItem tree, shown opens every submenu and prints the result, and find
 * looks items up by their displayed label.
 */
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <gtest/gtest.h>

#include "app/statusmenu/menuextramanager.h"
#include "app/statusmenu/traystatusitem.h"
#include "menutestsupport.h"
#include "model/feedsmanager.h"
#include "model/preferencekeys.h"
#include "statusmenu/tray/fakestatusnotifierwatcher.h"
#include "support/dbusmenulabel.h"
#include "support/eventloop.h"
#include "ui/representedobject.h"

// The tray entry as a StatusNotifierItem panel sees it: the menu Qt exports over
// D-Bus (com.canonical.dbusmenu), read and driven from another bus connection.
// Runs under Xvfb with the xcb platform, the only one that exports the tray.

namespace {

// One dbusmenu node: its numeric id, its property map (label, type, toggle state and so on), and
// its child nodes in menu order.
struct LayoutItem {
    int id = 0;
    QVariantMap properties;
    std::vector<LayoutItem> children;
};

// Decodes the struct of id, property map and array of variants; each variant wraps a nested struct
// of the same shape, read recursively.
LayoutItem readLayoutItem(const QDBusArgument& argument) {
    LayoutItem item;
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        item.children.push_back(readLayoutItem(qvariant_cast<QDBusArgument>(child.variant())));
    }
    argument.endArray();
    argument.endStructure();
    return item;
}

// One line per item as a panel shows it, two spaces deeper per submenu, with the
// check state and "[submenu]" for an item that opens one.
void dumpLayout(const LayoutItem& item, QString& out, int depth) {
    for (const LayoutItem& child : item.children) {
        // An item without a "visible" property counts as visible.
        if (!child.properties.value("visible", true).toBool())
            continue;
        out += QString(depth * 2, ' ');
        if (child.properties.value("type").toString() == "separator") {
            out += "---\n";
            continue;
        }
        out += testsupport::dbusmenuShows(child.properties.value("label").toString());
        if (child.properties.value("toggle-type").toString() == "checkmark")
            out += child.properties.value("toggle-state").toInt() == 1 ? " [checked]" : " [unchecked]";
        if (child.properties.value("children-display").toString() == "submenu")
            out += " [submenu]";
        out += "\n";
        // Children of every item are printed one level deeper, whether or not it is marked as a
        // submenu.
        dumpLayout(child, out, depth + 1);
    }
}

struct ExportedTray {
    // Declared first, so it is built before the manager and destroyed after it; the watcher is
    // therefore on the bus for the entry's whole life.
    FakeStatusNotifierWatcher watcher;
    TestDefaults defaults;
    CountingSessions sessions;
    FeedsManager feedsManager;
    RecordingResponder responder;
    std::unique_ptr<MenuExtraManager> manager;
    QString service;

    void start() {
        // The TrayStatusItem is handed to the manager, which then owns the real tray entry.
        MenuExtraManager::Environment environment{feedsManager, *defaults,
                                                  std::make_unique<TrayStatusItem>()};
        environment.responder = &responder;
        manager = std::make_unique<MenuExtraManager>(std::move(environment));
        manager->requestMenuUpdate();
        // The tray only registers once the menu update has shown the item, so the wait also covers
        // that update.
        ASSERT_TRUE(testsupport::waitUntil([this] { return !watcher.items().isEmpty(); }))
            << "the tray entry never registered with the watcher";
        service = watcher.items().first();
    }

    QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments) {
        // Calls go to the entry's bus name as recorded by the watcher.
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        // Asynchronous: the exporting side answers on this thread's event loop.
        QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(message);
        testsupport::waitUntil([&] { return pending.isFinished(); });
        return pending.reply();
    }

    QDBusMessage menuCall(const QString& method, const QVariantList& arguments) {
        return call("/MenuBar", "com.canonical.dbusmenu", method, arguments);
    }

    LayoutItem layout() {
        // Root id 0, depth -1 for the whole tree and no property filter; the layout is the reply's
        // second argument.
        const QDBusMessage reply = menuCall("GetLayout", {0, -1, QStringList()});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        // A failed call has no layout, so an empty root is returned and the test fails on the
        // comparison instead of crashing.
        if (reply.arguments().size() < 2)
            return {};
        return readLayoutItem(qvariant_cast<QDBusArgument>(reply.arguments().at(1)));
    }

    // Opens every submenu as a panel does before showing it, then reads the menu.
    QString shown() {
        // Depth-first: a submenu is announced before its own children are visited, using the ids
        // from the first read.
        std::function<void(const LayoutItem&)> open = [&](const LayoutItem& item) {
            for (const LayoutItem& child : item.children) {
                if (child.properties.value("children-display").toString() == "submenu") {
                    menuCall("AboutToShow", {child.id});
                    open(child);
                }
            }
        };
        open(layout());
        // Events are drained so everything the menu does on opening has run before the layout is
        // read again.
        testsupport::drainEvents();
        QString out;
        dumpLayout(layout(), out, 0);
        return out;
    }

    // Depth-first search returning the first match; the pointer points into root, which must
    // outlive it.
    const LayoutItem* find(const LayoutItem& root, const QString& label) {
        for (const LayoutItem& child : root.children) {
            if (testsupport::dbusmenuShows(child.properties.value("label").toString()) == label)
                return &child;
            if (const LayoutItem* found = find(child, label))
                return found;
        }
        return nullptr;
    }
};

} // namespace

TEST(TrayExport, PanelsShowEveryTitleExactly) {
    ExportedTray tray;
    const QStringList titles = {"Q&A: R&D", "snake_case_names",
                                "__init__", "Label_Test & Co",
                                "50% %1",   QString::fromUtf8("Ελληνικά & 日本語_テスト — עברית")};
    for (const QString& title : titles)
        tray.feedsManager.appendFeeds({makeFeedItem(tray.sessions, title, {{title}})});
    // The five optional commands are turned off so the expected text holds only the fixed entries
    // and the feeds.
    tray.defaults->setValue(preferencekeys::showFeedsBrowser, false);
    tray.defaults->setValue(preferencekeys::showUpdateAll, false);
    tray.defaults->setValue(preferencekeys::showMarkAllRead, false);
    tray.defaults->setValue(preferencekeys::showMarkAllUnread, false);
    tray.defaults->setValue(preferencekeys::showOpenAllUnread, false);
    tray.start();

    QString expected = "General [submenu]\n"
                       "  About Newsdrop\n"
                       "  Preferences…\n"
                       "  ---\n"
                       "  Quit Newsdrop\n"
                       "---\n"
                       "Add [submenu]\n"
                       "  Feed\n"
                       "  Group\n"
                       "---\n"
                       "Pause Feed Updates\n"
                       "---\n"
                       "---\n";
    for (const QString& title : titles) {
        // Each feed has one unread article, hence " (1)"; its submenu holds three bulk commands, a
        // separator and the article titled like the feed.
        expected += title + " (1) [submenu]\n";
        expected += "  Mark All as Read\n  Mark All as Unread\n  Open All Unread\n  ---\n";
        expected += "  " + title + "\n";
    }
    EXPECT_EQ(tray.shown().toStdString(), expected.toStdString());
}

// The preview cannot travel over D-Bus: the exported article is an ordinary item
// that a panel can choose, and unread articles carry a check mark.
TEST(TrayExport, ArticlesAreChoosableItemsWithTheUnreadCheckMark) {
    ExportedTray tray;
    // The second article is created as read, so the feed has one checked and one unchecked item.
    FeedItemPtr feed = makeFeedItem(tray.sessions, "Feed", {{"Unread one"}, {"Read one", true}});
    tray.feedsManager.setFeeds({feed});
    tray.defaults->setValue(preferencekeys::allowFeedArticlePreview, true);
    tray.defaults->setValue(preferencekeys::markMenuItems, true);
    tray.start();
    // Also while the menu Qt draws is open (after a left click): the panel's own
    // opening of a submenu gets no previews.
    tray.call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", {10, 10});
    ASSERT_TRUE(testsupport::waitUntil([&] { return tray.manager->menu()->isVisible(); }));

    const QString shown = tray.shown();
    EXPECT_NE(shown.indexOf("  Unread one [checked]\n  Read one [unchecked]\n"), -1) << shown.toStdString();

    const LayoutItem root = tray.layout();
    const LayoutItem* article = tray.find(root, "Read one");
    ASSERT_TRUE(article);
    // A choosable article is a leaf, with no submenu for a preview.
    EXPECT_TRUE(article->children.empty());
    const QDBusMessage reply = tray.menuCall(
        "Event", {article->id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !tray.responder.performed.empty(); }));
    EXPECT_EQ(tray.responder.performed[0].first, MenuAction::showArticle);
    // Index 1 is "Read one", the item that was clicked.
    EXPECT_EQ(representedArticle(tray.responder.performed[0].second), feed->articles()[1]);
    // The menu is closed and the hide processed before the fixture is torn down.
    tray.manager->menu()->hide();
    testsupport::drainEvents();
}

// A panel's primary click (Activate) opens the menu at the icon.
TEST(TrayExport, ActivateOpensTheMenu) {
    ExportedTray tray;
    tray.start();
    EXPECT_FALSE(tray.manager->menu()->isVisible());
    tray.call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", {10, 10});
    EXPECT_TRUE(testsupport::waitUntil([&] { return tray.manager->menu()->isVisible(); }));
    tray.manager->menu()->hide();
    testsupport::drainEvents();
}
