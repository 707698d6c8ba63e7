#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

#include "VellumParser/vellumvalidators.h"

// A subscription's validators, kept in "Data" beside its feed text as "<uuid>.validators":
// a JSON object with the entity tag, the date of last change, and the size and
// CRC-32 of the text they were sent with. A build that does not know the file ignores
// it; a text written without it (or changed since) does not match, so its validators
// are never sent for another version of the feed.
namespace validatorsfile {

inline const QString suffix = QStringLiteral(".validators");

[[nodiscard]] QByteArray encode(const VellumValidators& validators, QByteArrayView feedText);
// None when the file is unreadable, names no validator, or belongs to another text.
[[nodiscard]] std::optional<VellumValidators> decode(QByteArrayView bytes, QByteArrayView feedText);

} // namespace validatorsfile
