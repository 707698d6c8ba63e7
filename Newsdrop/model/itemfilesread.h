#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <optional>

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
    [[nodiscard]] static Fingerprint of(QByteArrayView bytes);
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
// is only in memory.
struct Read {
    FileState data = FileState::absent;
    Fingerprint dataFingerprint;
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
