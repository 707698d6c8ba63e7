#include "browser/addfeed/feedaddress.h"

#include <QRegularExpression>

#include "model/feedurl.h"

std::optional<QUrl> preparedFeedURL(const QString& typed) {
    // A pasted address often brings white space along: around it, and inside it where
    // a mail or a page broke the line. Blanks alone inside stay (they are encoded).
    static const QRegularExpression lineBreaks(QStringLiteral("\\s*[\\r\\n\\t\\x{2028}\\x{2029}]\\s*"));
    QString text = typed.trimmed();
    text.remove(lineBreaks);
    if (!text.startsWith(QLatin1String("feed:"))) {
        const QString scheme = text.section(QStringLiteral("://"), 0, 0);
        if (!scheme.startsWith(QLatin1String("http")))
            text.prepend(QLatin1String("http://"));
    }
    return model::normalizedFeedURL(text);
}
