#pragma once

#include <QUrl>

#include "ui/openableurl.h"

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
