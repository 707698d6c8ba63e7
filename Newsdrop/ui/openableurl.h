#pragma once

#include <QUrl>

// Only http and https addresses with a host count as links to open: an article
// or feed may name file:, smb: or a .desktop file, which the desktop would open
// or run on this machine.
[[nodiscard]] bool isOpenableWebURL(const QUrl& url);

// A link clicked inside an article page may also write a mail; nothing else leaves
// the page for another program.
[[nodiscard]] bool isOpenableLinkURL(const QUrl& url);
