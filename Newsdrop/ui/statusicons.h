#pragma once

#include <QIcon>
#include <QString>
#include <optional>

class QPainter;

// The status item's icon resource name for the unread state and the icon
// preferences ("useLegacyMenuIcon", "legacyMenuIconIndex").
[[nodiscard]] QString statusIconName(bool hasUnread, bool useLegacyMenuIcon, qint64 legacyMenuIconIndex);

// A bundled image by resource name; none when the resource is missing. Made once
// per name and shared. Main thread only.
[[nodiscard]] std::optional<QIcon> bundledImage(const QString& name);

// The icon with a red stroke from its bottom-left to its top-right corner, drawn
// at whatever size the icon is shown: the updates-paused look.
[[nodiscard]] QIcon pausedCopy(const QIcon& source);

// The glyph for the status icon `name`: without the unread dot when a badge shows
// the count, and the theme's symbolic feed icon for the default glyph where the
// theme has one.
[[nodiscard]] std::optional<QIcon> statusGlyph(const QString& name, bool hasBadge);

// The paused look's red stroke from the bottom-left to the top-right corner of `rect`.
void drawPausedStroke(QPainter& painter, const QRectF& rect);

// The shared stand-in for a subscription without an icon of its own; loaded once.
[[nodiscard]] const std::optional<QIcon>& genericFeedImage();
