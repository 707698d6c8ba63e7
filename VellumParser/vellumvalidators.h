#pragma once

#include <QByteArray>

// What a server said identifies the version of a feed it sent, its entity tag and the
// date it last changed, sent back with the next request so that an unchanged feed is
// answered by 304 without a body. Stored beside the feed text they belong to.
struct VellumValidators {
    QByteArray entityTag;
    QByteArray lastModified;

    [[nodiscard]] bool isEmpty() const { return entityTag.isEmpty() && lastModified.isEmpty(); }
    bool operator==(const VellumValidators&) const = default;
};
