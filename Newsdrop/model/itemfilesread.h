#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <optional>

#include "VellumParser/vellumfeed.h"
#include "VellumParser/vellumvalidators.h"
#include "model/statecachefile.h"

// Reading one subscription's files in the library folder (its feed text and validators
// in "Data", its read states in "Caches", its icon and the date of the last search for
// it in "Images"): plain values and file
// reads only, so it may run on any thread.
namespace itemfiles {

// What a file on disk holds as far as the library knows: its size and a hash of its
// bytes; a size of -1 when unknown or absent.
struct Fingerprint {
    qsizetype size = -1;
    size_t hash = 0;
    // False for a file whose bytes were not read: equal to no fingerprint of bytes.
    bool isHashed = true;
    [[nodiscard]] static Fingerprint of(QByteArrayView bytes);
    [[nodiscard]] static Fingerprint ofUnreadFile(qsizetype size) { return {size, 0, false}; }
    bool operator==(const Fingerprint&) const = default;
};

struct Paths {
    QString data;
    QString cache;
    QString image;
};

enum class FileState { absent, read, unreadable };

// What the files held when read. The feed text itself is not kept (it is read back
// when needed); validators are decoded against it, and their bytes kept for a text that
// is only in memory. When the text's parsed form was there, that is read in its place.
struct Read {
    FileState data = FileState::absent;
    Fingerprint dataFingerprint;
    // The parse of the text, from its parsed-form file; null when there was none for it.
    VellumFeedPtr parsedFeed;
    Fingerprint parsedFingerprint;
    std::optional<QByteArray> validatorsBytes;
    std::optional<VellumValidators> validators;
    Fingerprint validatorsFingerprint;
    FileState cache = FileState::absent;
    statecachefile::Decoded decodedCache;
    Fingerprint cacheFingerprint;
    // Absent, or there but unreadable (no bytes).
    bool imageExists = false;
    std::optional<QByteArray> image;
    Fingerprint imageFingerprint;
    // When the icon arrived (its file's time), or else when the site last answered
    // without one.
    std::optional<QDateTime> iconSearched;
    Fingerprint iconSearchFingerprint;
};

[[nodiscard]] Read read(const Paths& paths);

} // namespace itemfiles
