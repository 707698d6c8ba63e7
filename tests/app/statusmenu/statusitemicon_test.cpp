/*
 * Checks how the status-item icon is built from a named glyph: the compact count text, contrast on
 * light and dark panels, the unread dot, and the count badge with the paused stroke. Each test
 * renders the icon onto a filled square with onPanel and then samples pixels. Colours are judged
 * with a relative-luminance contrast ratio or with the rough isRed test. The last test writes
 * sheets of every state to disk for a person to inspect.
 */
#include <QCoreApplication>
#include <cmath>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

#include "app/statusmenu/countedicon.h"
#include "ui/statusicons.h"

namespace {

// A panel colour scheme: the background the icon is drawn on, and the foreground colour passed to
// statusItemIcon as the text colour.
struct Panel {
    const char* name;
    QColor background;
    QColor foreground;
};

const Panel panels[] = {
    {"light", QColor(0xf0, 0xf0, 0xf0), QColor(0x20, 0x20, 0x20)},
    {"dark", QColor(0x20, 0x20, 0x20), QColor(0xf0, 0xf0, 0xf0)},
};

// The square sizes each rendering test draws at. 48 is also the row height the screenshot sheets
// are laid out for.
const int panelSizes[] = {16, 22, 24, 32, 48};

// The icon at `side` pixels as a panel of `background` shows it.
QImage onPanel(const QIcon& icon, int side, const QColor& background) {
    // ARGB32 is filled opaque first, so the painted pixmap is composited over the panel colour
    // just as a tray would show it.
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.drawPixmap(0, 0, icon.pixmap(side, side));
    return image;
}

// Relative luminance of an sRGB colour: each channel is linearised, then weighted. It runs from 0
// for black to 1 for white.
double luminance(const QColor& c) {
    const auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// Contrast ratio between 1 (same colour) and 21. For black against white it is (1 + 0.05) / (0 +
// 0.05) = 21, and the argument order does not matter.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A pixel counts as badge red only when red is strong and both green and blue are weak, so
// anti-aliased greys and the glyph colour never qualify.
bool isRed(const QColor& c) {
    return c.red() > 180 && c.green() < 110 && c.blue() < 110;
}

} // namespace

TEST(StatusItemIcon, CountsBeyondThreeDigitsAreCompact) {
    const struct {
        qint64 count;
        const char* text;
    } cases[] = {{1, "1"}, {89, "89"}, {999, "999"}, {1000, "999+"}, {1234, "999+"}, {250000, "999+"}};
    for (const auto& c : cases)
        EXPECT_EQ(compactCount(c.count), c.text) << c.count;
}

TEST(StatusItemIcon, GlyphReadsOnLightAndDarkPanels) {
    // The flag is false because no count is drawn here.
    const std::optional<QIcon> glyph = statusGlyph(QStringLiteral("menu_feed"), false);
    ASSERT_TRUE(glyph);
    for (const Panel& panel : panels) {
        const QIcon icon = statusItemIcon(*glyph, {panel.foreground});
        for (int side : panelSizes) {
            SCOPED_TRACE(std::string(panel.name) + " " + std::to_string(side));
            const QImage image = onPanel(icon, side, panel.background);
            // The glyph's dot sits at (5, 17) of 22.
            const QColor dot = image.pixelColor(side * 5 / 22, side * 17 / 22);
            EXPECT_GE(contrast(dot, panel.background), 7.0);
        }
    }
}

TEST(StatusItemIcon, GlyphStaysVisibleWhenThePaletteDoesNotMatchThePanel) {
    // A light palette's dark text colour over a dark top bar, and the other way round.
    const std::optional<QIcon> glyph = statusGlyph(QStringLiteral("menu_feed"), false);
    ASSERT_TRUE(glyph);
    for (const Panel& panel : panels) {
        // The requested colour equals the panel background here, so the glyph body alone would
        // have a contrast of 1 against the panel.
        const QIcon icon = statusItemIcon(*glyph, {panel.background});
        for (int side : panelSizes) {
            SCOPED_TRACE(std::string(panel.name) + " " + std::to_string(side));
            const QImage image = onPanel(icon, side, panel.background);
            // 1.0 is the lowest possible ratio, so best only rises if some pixel differs from the
            // background.
            double best = 1.0;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    best = std::max(best, contrast(image.pixelColor(x, y), panel.background));
            EXPECT_GE(best, 3.0) << "the halo outlines the glyph";
        }
    }
}

TEST(StatusItemIcon, UnreadDotKeepsItsColourWithoutABadge) {
    const std::optional<QIcon> glyph = statusGlyph(QStringLiteral("menu_feed_alt"), false);
    ASSERT_TRUE(glyph);
    // White glyph on black, so any colour found at the dot position comes from the dot itself.
    const QImage image = onPanel(statusItemIcon(*glyph, {Qt::white}), 22, Qt::black);
    const QColor dot = image.pixelColor(17, 4);
    EXPECT_GT(dot.blue(), 150);
    EXPECT_LT(dot.red(), 120);
    // With a badge the dot would only repeat the count.
    const std::optional<QIcon> withBadge = statusGlyph(QStringLiteral("menu_feed_alt"), true);
    ASSERT_TRUE(withBadge);
    const QImage plain = onPanel(statusItemIcon(*withBadge, {Qt::white}), 22, Qt::black);
    // The same pixel loses its blue once the glyph is asked for with the flag set.
    EXPECT_LT(plain.pixelColor(17, 4).blue(), 60);
}

TEST(StatusItemIcon, BadgeLeavesTheGlyphVisibleAndThePausedStrokeStaysOnTop) {
    const std::optional<QIcon> glyph = statusGlyph(QStringLiteral("menu_feed"), true);
    ASSERT_TRUE(glyph);
    // compactCount(1234) is "999+", the widest badge text, so the area check covers the worst
    // case.
    const QIcon counted = statusItemIcon(*glyph, {Qt::black, compactCount(1234)});
    const QIcon paused = statusItemIcon(*glyph, {Qt::black, compactCount(1234), true});
    for (int side : panelSizes) {
        SCOPED_TRACE(side);
        const QImage image = onPanel(counted, side, Qt::white);
        int red = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                red += isRed(image.pixelColor(x, y)) ? 1 : 0;
        EXPECT_LE(red, side * side / 2) << "the badge covers at most half";
        // A quarter of the way in from the top-left corner must stay clear of the badge.
        EXPECT_FALSE(isRed(image.pixelColor(side / 4, side / 4))) << "the upper half shows the glyph";

        // Paused: the stroke crosses the badge and still shows there.
        const QImage pausedImage = onPanel(paused, side, Qt::white);
        // The probe lies on the anti-diagonal x + y = side - 1 in the lower left. At 22 pixels x
        // is 7, so the pixel is (7, 14).
        const int x = side * 35 / 100;
        EXPECT_TRUE(isRed(pausedImage.pixelColor(x, side - 1 - x))) << "stroke over the badge";
        // Near the right edge, three quarters down, the badge must not be red in the paused icon,
        // so red there could only come from the stroke.
        EXPECT_FALSE(isRed(pausedImage.pixelColor(side - 2, side * 3 / 4))) << "the badge itself is not red";
    }
}

// Writes what panels show into artefacts/status-icons in the test's build folder: one
// sheet per panel, a row per state, a column per size, for a person to look at.
TEST(StatusItemIcon, WritesScreenshotsOfEveryState) {
    const QString folder = QCoreApplication::applicationDirPath() + "/artefacts/status-icons";
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        const char* glyph;
        qint64 count;
        bool paused;
    } states[] = {{"menu_feed", 0, false},        {"menu_feed_alt", 0, false},   {"menu_feed_alt", 7, false},
                  {"menu_feed_alt", 1234, false}, {"menu_feed_alt", 1234, true}, {"menu_feed", 0, true}};
    for (const Panel& panel : panels) {
        const int gap = 8;
        // Width is one leading gap plus each size and its gap: 8 + (16+22+24+32+48) + 5·8 = 190
        // pixels.
        int width = gap;
        for (int side : panelSizes)
            width += side + gap;
        const int rowHeight = 48 + gap;
        // Height is a leading gap plus one 56-pixel row per state, 8 + 6·56 = 344 for the six
        // states.
        QImage sheet(width, gap + int(std::size(states)) * rowHeight, QImage::Format_ARGB32);
        sheet.fill(panel.background);
        QPainter painter(&sheet);
        int y = gap;
        for (const auto& state : states) {
            const std::optional<QIcon> glyph = statusGlyph(state.glyph, state.count > 0);
            ASSERT_TRUE(glyph);
            const QIcon icon = statusItemIcon(
                *glyph,
                {panel.foreground, state.count > 0 ? compactCount(state.count) : QString(), state.paused});
            int x = gap;
            for (int side : panelSizes) {
                // Each icon is centred vertically in a 48-pixel row; a 16-pixel icon sits 16
                // pixels below the row top.
                painter.drawPixmap(x, y + (48 - side) / 2, icon.pixmap(side, side));
                x += side + gap;
            }
            y += rowHeight;
        }
        // The painter is ended before save so every drawing is flushed into the sheet.
        painter.end();
        const QString path = folder + "/" + panel.name + ".png";
        EXPECT_TRUE(sheet.save(path)) << path.toStdString();
    }
}
