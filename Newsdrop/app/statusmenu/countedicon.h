#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The unread count as a badge can hold it: up to three digits, else "999+".
[[nodiscard]] QString compactCount(qint64 count);

// How the tray entry looks besides its glyph.
struct StatusIconLook {
    QColor foreground;   // the panel's text colour, which the glyph takes
    QString badge{};     // drawn on a badge at the lower right; none when empty
    bool paused = false; // the red stroke, drawn over everything else
};

// The tray entry's icon at the sizes panels ask for (16 to 64 pixels): `glyph`'s
// grey shapes drawn in the foreground colour over a thin halo of the opposite
// tone, white ones cut out and coloured marks kept, then the badge, then the
// paused stroke. A tray icon shows no text
// next to it, so the unread count goes into it.
[[nodiscard]] QIcon statusItemIcon(const QIcon& glyph, const StatusIconLook& look);

// `image` with its grey pixels in `foreground` (alpha kept), near-white ones made
// transparent and coloured ones left as they are.
[[nodiscard]] QImage tintedGlyph(const QImage& image, const QColor& foreground);
