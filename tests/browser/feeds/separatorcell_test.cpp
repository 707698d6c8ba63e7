/*
 * Checks how a separator row is painted, pixel by pixel. Each test paints into a transparent image
 * 40 pixels wide, and paintedRows() reduces it to the rows that received any colour.
 * drawSeparatorCell() is checked on its own first. Then the sidebar outline's item delegate is
 * checked to size and paint a library separator row the same way, shifted by the row's rectangle.
 */
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

#include "browser/feeds/feedsoutlineview.h"
#include "browser/feeds/separatorcell.h"
#include "feeds/sidebarfixture.h"

namespace {

// Which rows of `image` are painted, and in what colour.
std::vector<std::pair<int, QColor>> paintedRows(const QImage& image) {
    std::vector<std::pair<int, QColor>> rows;
    for (int y = 0; y < image.height(); ++y) {
        const QColor first = image.pixelColor(0, y);
        // A row counts as painted only when its first pixel is not fully transparent. Every other
        // pixel of that row must then match it, so a painted row is one full-width line of one
        // colour.
        if (first.alpha() == 0)
            continue;
        for (int x = 1; x < image.width(); ++x)
            EXPECT_EQ(image.pixelColor(x, y), first) << "row " << y << " is not one line";
        rows.emplace_back(y, first);
    }
    return rows;
}

QPalette testPalette() {
    QPalette palette;
    // Mid and Light get distinct colours, so each painted row shows which palette role drew it.
    palette.setColor(QPalette::Mid, QColor(10, 20, 30));
    palette.setColor(QPalette::Light, QColor(200, 210, 220));
    return palette;
}

} // namespace

TEST(SeparatorCell, DrawsTheShadowAndTheLineInRowsFourAndFiveOfAnEightPixelRow) {
    QImage image(40, 8, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawSeparatorCell(painter, image.rect(), testPalette());
    painter.end();
    const auto rows = paintedRows(image);
    // Exactly two rows: the Mid shadow at y 4 and the Light line at y 5. Everything else stays
    // transparent.
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0], std::make_pair(4, QColor(10, 20, 30)));
    EXPECT_EQ(rows[1], std::make_pair(5, QColor(200, 210, 220)));
}

using SidebarCells = SidebarFixture;

TEST_F(SidebarCells, TheDelegatePaintsALibrarySeparatorRowTheSameWay) {
    const auto separator = std::make_shared<FeedSeparator>();
    manager.appendFeeds({separator});
    const QModelIndex row = outline().indexForFeed(separator);
    QAbstractItemDelegate* delegate = sidebar().outlineView()->itemDelegate();
    QStyleOptionViewItem option;
    // The row rectangle starts at y 16, so the expected lines move to 16 + 4 = 20 and 16 + 5 = 21;
    // the image is 32 pixels tall to hold the whole row.
    option.rect = QRect(0, 16, 40, 8);
    option.palette = testPalette();
    EXPECT_EQ(delegate->sizeHint(option, row).height(), 8);

    QImage image(40, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    delegate->paint(&painter, option, row);
    painter.end();
    const auto rows = paintedRows(image);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].first, 20);
    EXPECT_EQ(rows[1].first, 21);
}
