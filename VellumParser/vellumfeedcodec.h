#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

#include "VellumParser/vellumfeed.h"

// A parsed feed as bytes, so that a library can keep what a parse of a stored text gave
// and skip that parse at the next start. The form is this build's own: it names the
// format and the Qt version it was written with (links keep Qt's hash of their URL), and
// bytes from any other are refused, never guessed at.
namespace vellumfeedcodec {

// Every field of the feed and its entries, except what owners set after the parse (an
// entry's read state, its state key, its feed) and the feed's text, appended to
// `prefix` (an owner's header, so the encoding needs no second copy). Reads nothing an
// owner changes after the hand-over, so a copy of a handed-over feed may be encoded on
// another thread. None when the feed holds what the form cannot give back exactly: a URL
// kept whole because its text reads back as another URL, or a date in a named time zone
// (the readers make UTC dates only).
[[nodiscard]] std::optional<QByteArray> encode(const VellumFeed& feed, QByteArray prefix = {});

// The feed the bytes were encoded from, each entry referring to it and keeping its state
// key, as a parse leaves them; null for bytes that are not one whole encoding in this
// build's form. Bytes are outside input: counts and lengths are checked against what is
// left before anything is made.
[[nodiscard]] VellumFeedPtr decode(QByteArrayView bytes);

} // namespace vellumfeedcodec
