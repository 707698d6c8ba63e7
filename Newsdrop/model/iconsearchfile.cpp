/*
 * Stores the moment of the last icon search as ISO 8601 text in UTC; decode refuses empty or
 * over-64-byte input, ignores surrounding whitespace and returns UTC.
 */
#include "model/iconsearchfile.h"

namespace {

// A date and nothing else.
constexpr qsizetype maxBytes = 64;

} // namespace

QByteArray iconsearchfile::encode(const QDateTime& searched) {
    return searched.toUTC().toString(Qt::ISODate).toLatin1();
}

std::optional<QDateTime> iconsearchfile::decode(QByteArrayView bytes) {
    if (bytes.isEmpty() || bytes.size() > maxBytes)
        return std::nullopt;
    QDateTime date = QDateTime::fromString(QString::fromLatin1(bytes.trimmed()), Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date.toUTC();
}
