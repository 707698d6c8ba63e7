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

// What identifies a text without the text: its size and CRC-32.
struct TextStamp {
    qsizetype size = -1;
    qint64 checksum = -1;
    [[nodiscard]] static TextStamp of(QByteArrayView text);
    bool operator==(const TextStamp&) const = default;
};

[[nodiscard]] QByteArray encode(const VellumValidators& validators, const TextStamp& feedText);
// None when the file is unreadable, names no validator, or belongs to another text.
[[nodiscard]] std::optional<VellumValidators> decode(QByteArrayView bytes, QByteArrayView feedText);
[[nodiscard]] std::optional<VellumValidators> decode(QByteArrayView bytes, const TextStamp& feedText);

} // namespace validatorsfile
