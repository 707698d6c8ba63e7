/*
 * Turns a stored kind number back into a Kind; unknown numbers give none.
 */
#include "model/feed.h"

std::optional<Feed::Kind> Feed::kindFromInt(qint64 value) {
    switch (value) {
    case 0:
        return Kind::item;
    case 1:
        return Kind::group;
    case 2:
        return Kind::separator;
    default:
        return std::nullopt;
    }
}
