#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <optional>

// When a subscription's site last answered without an icon, kept in "Images" beside the
// icon as "<uuid>.searched": the date in ISO 8601 (UTC). A build that does not know the
// file ignores it and searches at every start, as before.
namespace iconsearchfile {

inline const QString suffix = QStringLiteral(".searched");

[[nodiscard]] QByteArray encode(const QDateTime& searched);
// None when the bytes are not such a date.
[[nodiscard]] std::optional<QDateTime> decode(QByteArrayView bytes);

} // namespace iconsearchfile
