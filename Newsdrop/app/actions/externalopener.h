#pragma once

#include <QUrl>

// Hands addresses to the user's default programs (the web browser). Every address
// the actions open leaves through one of these; tests record them instead.
class ExternalOpener {
  public:
    virtual ~ExternalOpener() = default;
    virtual void open(const QUrl& url) = 0;
};

class DesktopExternalOpener : public ExternalOpener {
  public:
    void open(const QUrl& url) override;
};

// Only http and https addresses with a host count as links to open: an article
// or feed may name file:, smb: or a .desktop file, which the desktop would open
// or run on this machine.
[[nodiscard]] bool isOpenableWebURL(const QUrl& url);
