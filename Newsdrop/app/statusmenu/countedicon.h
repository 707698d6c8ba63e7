#pragma once

#include <QIcon>
#include <QString>

// `icon` with `text` drawn over its lower right corner on a rounded badge: the
// tray shows no text next to an icon, so the unread count goes into it.
[[nodiscard]] QIcon countedIcon(const QIcon& icon, const QString& text);
