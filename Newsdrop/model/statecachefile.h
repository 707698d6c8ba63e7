#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

#include "model/articlestatestore.h"

// A subscription's remembered read states as a property-list dictionary from article
// key to state (0 unread, 1 read).
namespace statecachefile {

// A binary property list; none when the cache cannot be written (a key holding U+0000).
[[nodiscard]] std::optional<QByteArray> encode(const ArticleStateStore::StateCache& cache);
// Accepts binary and XML property lists. Anything but a dictionary whose every value
// is an integer gives none, so one odd value discards the whole file.
[[nodiscard]] std::optional<ArticleStateStore::StateCache> decode(QByteArrayView bytes);

} // namespace statecachefile
