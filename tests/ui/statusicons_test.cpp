/*
 * Checks the status icon code: statusIconName's choice among the three bundled menu icons and
 * their "_alt" forms, that every such icon is bundled, and that pausedCopy draws a red stroke
 * across a copy of an icon.
 */
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

#include "ui/statusicons.h"

TEST(StatusIcons, NameFollowsUnreadStateAndLegacyPreferences) {
    struct Row {
        bool hasUnread;
        bool useLegacy;
        qint64 index;
        const char* expected;
    } rows[] = {
        // Without the legacy preference the index is ignored.
        {false, false, 1, "menu_feed"},
        {true, false, 0, "menu_feed_alt"},
        // -1, 0 and 1 select the three icons; an absent index reads as 0.
        {false, true, -1, "menu_feed"},
        {false, true, 0, "menu_legacy"},
        {true, true, 1, "menu_feed_alternate_alt"},
        // Anything else falls back to the first icon.
        {false, true, 5, "menu_feed"},
        {true, true, -2, "menu_feed_alt"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        // For example hasUnread true, legacy true and index 1 give "menu_feed_alternate_alt":
        // index 1 picks the third icon and unread articles add "_alt".
        EXPECT_EQ(statusIconName(row.hasUnread, row.useLegacy, row.index), row.expected);
    }
}

TEST(StatusIcons, EveryNamedIconIsBundled) {
    for (const char* name : {"menu_feed", "menu_legacy", "menu_feed_alternate"}) {
        EXPECT_TRUE(bundledImage(name)) << name;
        // Each icon must also be bundled in its "_alt" form, the one picked when there are unread
        // articles.
        EXPECT_TRUE(bundledImage(QString(name) + "_alt")) << name;
    }
    EXPECT_TRUE(genericFeedImage());
    EXPECT_FALSE(bundledImage("no_such_icon"));
}

TEST(StatusIcons, PausedCopyStrokesRedFromBottomLeftToTopRight) {
    QPixmap blank(22, 22);
    blank.fill(Qt::white);
    const QIcon paused = pausedCopy(QIcon(blank));
    // The pixmap is asked for at 22 and at 44 pixels, so the stroke must be present at both sizes.
    for (int size : {22, 44}) {
        SCOPED_TRACE(size);
        const QImage image = paused.pixmap(size, size).toImage();
        ASSERT_EQ(image.width(), size);
        // The thresholds accept a reddish pixel, not only pure red.
        const auto isRed = [&](int x, int y) {
            const QColor c = image.pixelColor(x, y);
            return c.red() > 200 && c.green() < 120 && c.blue() < 120;
        };
        EXPECT_TRUE(isRed(1, size - 2)) << "bottom left";
        EXPECT_TRUE(isRed(size / 2, size / 2)) << "centre";
        EXPECT_TRUE(isRed(size - 2, 1)) << "top right";
        // The two corners off the diagonal must keep the white of the source.
        EXPECT_FALSE(isRed(1, 1)) << "top left stays the source";
        EXPECT_FALSE(isRed(size - 2, size - 2)) << "bottom right stays the source";
    }
}
