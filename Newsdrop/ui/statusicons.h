#pragma once

#include <QIcon>
#include <QString>
#include <optional>

// The status item's icon resource name for the unread state and the icon
// preferences ("useLegacyMenuIcon", "legacyMenuIconIndex").
[[nodiscard]] QString statusIconName(bool hasUnread, bool useLegacyMenuIcon, qint64 legacyMenuIconIndex);

// A bundled image by resource name; none when the resource is missing.
[[nodiscard]] std::optional<QIcon> bundledImage(const QString& name);

// The icon with a red stroke from its bottom-left to its top-right corner, drawn
// at whatever size the icon is shown: the updates-paused look.
[[nodiscard]] QIcon pausedCopy(const QIcon& source);

// The shared stand-in for a subscription without an icon of its own; loaded once.
[[nodiscard]] const std::optional<QIcon>& genericFeedImage();
