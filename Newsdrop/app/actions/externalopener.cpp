/*
 * Hands each address unchanged to QDesktopServices, discarding its success flag.
 */
#include "app/actions/externalopener.h"

#include <QDesktopServices>

void DesktopExternalOpener::open(const QUrl& url) {
    QDesktopServices::openUrl(url);
}
