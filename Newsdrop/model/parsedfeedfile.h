#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

#include "VellumParser/documentlimit.h"
#include "VellumParser/vellumfeed.h"
#include "model/validatorsfile.h"

// What a parse of a subscription's stored feed text gave, kept in "Data" beside the text
// as "<uuid>.parsedfeed", so that a start neither reads nor parses the text. Only a cache: a
// build that does not know the file ignores it, and a file that is missing, damaged,
// written by another build or for another text is passed over and the text parsed as
// before. It names the size and CRC-32 of the text it was made from.
namespace parsedfeedfile {

// Not six letters: a killed save's leftover is the name, a dot and six letters.
inline const QString suffix = QStringLiteral(".parsedfeed");
// Contents kept in UTF-16 may take twice the text's bytes; anything larger is not ours.
inline constexpr qint64 maxBytes = 4 * qint64(maximumFeedDocumentBytes);

// None when the feed cannot be kept in this form.
[[nodiscard]] std::optional<QByteArray> encode(const VellumFeed& feed, const validatorsfile::TextStamp& text);

struct Decoded {
    validatorsfile::TextStamp text;
    VellumFeedPtr feed;
};
// None for bytes that are not one whole file of this build's form.
[[nodiscard]] std::optional<Decoded> decode(QByteArrayView bytes);

} // namespace parsedfeedfile
