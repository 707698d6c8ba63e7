/*
 * Formats an HTTP status for display as its number, followed by the standard reason phrase when
 * the table holds one. Statuses of 300 and above count as errors.
 */
#include "browser/addfeed/httpstatustext.h"

#include <QHash>

QString httpStatusText(int status) {
    // The standard phrases: a server's own may be anything, and HTTP/2 sends none.
    static const QHash<int, QString> phrases{
        {300, QStringLiteral("Multiple Choices")},
        {301, QStringLiteral("Moved Permanently")},
        {302, QStringLiteral("Found")},
        {303, QStringLiteral("See Other")},
        {307, QStringLiteral("Temporary Redirect")},
        {308, QStringLiteral("Permanent Redirect")},
        {400, QStringLiteral("Bad Request")},
        {401, QStringLiteral("Unauthorized")},
        {403, QStringLiteral("Forbidden")},
        {404, QStringLiteral("Not Found")},
        {405, QStringLiteral("Method Not Allowed")},
        {406, QStringLiteral("Not Acceptable")},
        {407, QStringLiteral("Proxy Authentication Required")},
        {408, QStringLiteral("Request Timeout")},
        {410, QStringLiteral("Gone")},
        {429, QStringLiteral("Too Many Requests")},
        {451, QStringLiteral("Unavailable For Legal Reasons")},
        {500, QStringLiteral("Internal Server Error")},
        {501, QStringLiteral("Not Implemented")},
        {502, QStringLiteral("Bad Gateway")},
        {503, QStringLiteral("Service Unavailable")},
        {504, QStringLiteral("Gateway Timeout")},
    };
    const QString phrase = phrases.value(status);
    // A code missing from the table yields an empty phrase and so the bare number. For example,
    // 404 gives "404 Not Found", while 418 gives "418".
    return phrase.isEmpty() ? QString::number(status) : QString::number(status) + QLatin1Char(' ') + phrase;
}

bool isHttpErrorStatus(int status) {
    // Redirects count as errors too: 301 is an error here, while 200 and 204 are not. There is no
    // upper bound, so 999 also counts.
    return status >= 300;
}
