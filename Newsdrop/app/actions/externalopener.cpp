#include "app/actions/externalopener.h"

#include <QDesktopServices>

void DesktopExternalOpener::open(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

bool isOpenableWebURL(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}
