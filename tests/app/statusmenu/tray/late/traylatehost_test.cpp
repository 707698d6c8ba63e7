#include <QMenu>
#include <QPixmap>
#include <gtest/gtest.h>

#include "app/statusmenu/traystatusitem.h"
#include "statusmenu/tray/fakestatusnotifierwatcher.h"
#include "support/eventloop.h"
#include "support/stdoutcapture.h"

// A panel that starts after the program. Qt settles once per process, at the first
// tray icon, whether it exports StatusNotifierItems, so this runs in a process of its
// own, under Xvfb without an XEmbed tray, with no watcher on the bus at first.

TEST(TrayLateHost, AStatusNotifierHostThatStartsLaterGetsTheEntry) {
    QMenu menu;
    menu.addAction("Feeds Browser");
    TrayStatusItem item;
    QPixmap icon(22, 22);
    icon.fill(Qt::darkBlue);
    item.setIcon(QIcon(icon));
    item.setMenu(&menu);
    QString printed;
    {
        testsupport::StdoutCapture output;
        item.show();
        // The line that promises the icon comes once the bus has answered.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !output.text().isEmpty(); }));
        printed = output.text();
    }
    EXPECT_EQ(printed, noTrayHostMessage() + "\n");
    EXPECT_FALSE(item.isVisibleInTray());

    {
        FakeStatusNotifierWatcher watcher;
        ASSERT_TRUE(testsupport::waitUntil([&] { return !watcher.items().isEmpty(); }))
            << "the entry never registered with the watcher that came later";
        EXPECT_TRUE(item.isVisibleInTray());
    }
    // The panel went away: nothing shows the entry.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !item.isVisibleInTray(); }));

    // A panel restarted: the entry registers again.
    FakeStatusNotifierWatcher restarted;
    ASSERT_TRUE(testsupport::waitUntil([&] { return !restarted.items().isEmpty(); }));
    EXPECT_TRUE(testsupport::waitUntil([&] { return item.isVisibleInTray(); }));
}
