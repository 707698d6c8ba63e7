#include <QApplication>
#include <QScreen>
#include <QStyleOptionMenuItem>
#include <gtest/gtest.h>

#include "app/statusmenu/exportedmenutext.h"
#include "app/statusmenu/styledmenu.h"
#include "app/statusmenu/traystatusitem.h"
#include "support/dbusmenulabel.h"
#include "support/eventloop.h"
#include "support/stdoutcapture.h"
#include "ui/menutext.h"

namespace {

// What Qt 6.4's export sends for a platform item's text: its first "&" that is
// not the last character becomes "_".
QString qtSends(QString text) {
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    if (at >= 0 && at != text.size() - 1)
        text[at] = QLatin1Char('_');
    return text;
}

class InspectableMenu : public StyledMenu {
  public:
    QStyleOptionMenuItem option(QAction* action) const {
        QStyleOptionMenuItem option;
        initStyleOption(&option, action);
        return option;
    }
};

} // namespace

TEST(MenuText, ExportedTextShowsTheTitleExactly) {
    const QStringList titles = {
        "Q&A: R&D",    "snake_case_names",
        "__init__",    "Label_Test & Co",
        "50% %1 %2",   "&",
        "A&",          "&&",
        "_",           "a_&_b",
        "Tab\tbefore", QString::fromUtf8("Ελληνικά & 日本語_テスト — עברית"),
        "plain",
    };
    for (const QString& title : titles) {
        SCOPED_TRACE(title.toStdString());
        const QString qtDrawn = menuText(title);
        QString expected = title;
        expected.replace(QLatin1Char('\t'), QLatin1Char(' '));
        EXPECT_EQ(testsupport::dbusmenuShows(qtSends(exportedMenuText(qtDrawn))), expected);
    }
}

// A long menu in columns spans the screen, hides its parent and leaves items off
// screen; it scrolls instead.
TEST(StyledMenu, LongMenusScrollInOneColumn) {
    StyledMenu menu;
    for (int i = 0; i < 300; ++i)
        menu.addAction(QString("Article %1").arg(i));
    menu.popup(QPoint(10, 10));
    testsupport::drainEvents();
    const QRect screen = menu.screen()->availableGeometry();
    EXPECT_LE(menu.height(), screen.height());
    const QList<QAction*> items = menu.actions();
    EXPECT_EQ(menu.actionGeometry(items.first()).x(), menu.actionGeometry(items.last()).x());
    EXPECT_LT(menu.width(), screen.width() / 2);
    menu.hide();
}

// Styles draw the check of an item with an icon as a faint frame around the icon:
// the mark is drawn into the icon as a bullet.
TEST(StyledMenu, CheckedItemsWithAnIconCarryABullet) {
    InspectableMenu menu;
    QPixmap plain(16, 16);
    plain.fill(Qt::white);
    QAction* marked = menu.addAction(QIcon(plain), "Unread");
    marked->setCheckable(true);
    marked->setChecked(true);
    QAction* unmarked = menu.addAction(QIcon(plain), "Read");
    unmarked->setCheckable(true);

    const QStyleOptionMenuItem markedOption = menu.option(marked);
    EXPECT_FALSE(markedOption.checked);
    const QImage image = markedOption.icon.pixmap(16, 16).toImage();
    const QColor bullet = markedOption.palette.color(QPalette::Highlight);
    EXPECT_EQ(image.pixelColor(image.width() * 3 / 4, image.height() / 4).rgb(), bullet.rgb());
    EXPECT_EQ(image.pixelColor(2, image.height() - 3).rgb(), QColor(Qt::white).rgb());

    const QStyleOptionMenuItem unmarkedOption = menu.option(unmarked);
    EXPECT_EQ(unmarkedOption.icon.pixmap(16, 16).toImage(), plain.toImage());
}

// Without a tray host the program would run invisibly: it says what it needs, once.
TEST(TrayStatusItem, SaysOnceThatItNeedsASystemTray) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()); // the offscreen platform has none
    testsupport::StdoutCapture capture;
    {
        TrayStatusItem item;
        item.setIcon(QIcon(QPixmap(16, 16)));
        item.show();
        item.show();
        // Said once the session bus has answered that no host is registered.
        ASSERT_TRUE(testsupport::waitUntil([&] { return capture.text().contains(noTrayHostMessage()); }));
        testsupport::drainEvents();
        EXPECT_FALSE(item.isVisibleInTray());
    }
    EXPECT_EQ(capture.text().count(noTrayHostMessage()), 1);
    EXPECT_TRUE(noTrayHostMessage().contains("StatusNotifierItem host or XEmbed tray"));
}
