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
struct Decoded {
    ArticleStateStore::StateCache cache;
    // False when anything was left out: a value that is no integer, a root that is no
    // dictionary, a file that is no property list or one cut short.
    bool complete = false;
};
// Accepts binary and XML property lists; reads every entry that holds an integer, and
// of a binary list cut short, every entry written before the cut.
[[nodiscard]] Decoded decode(QByteArrayView bytes);

} // namespace statecachefile
