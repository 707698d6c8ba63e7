#pragma once

#include <QUrl>

// Only web addresses are fetched: Qt would otherwise read file:, qrc: and data: URLs.
[[nodiscard]] inline bool isFetchableScheme(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}
