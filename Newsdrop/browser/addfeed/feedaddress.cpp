#include "browser/addfeed/feedaddress.h"

#include "model/feedurl.h"

std::optional<QUrl> preparedFeedURL(const QString& typed) {
    QString text = typed;
    if (!text.startsWith(QLatin1String("feed:"))) {
        const QString scheme = text.section(QStringLiteral("://"), 0, 0);
        if (!scheme.startsWith(QLatin1String("http")))
            text.prepend(QLatin1String("http://"));
    }
    return model::normalizedFeedURL(text);
}
