/*
 * Turns stored integers and MIME types into enclosure kinds.
 */
#include "VellumParser/vellumenclosure.h"

#include <QString>

std::optional<VellumEnclosure::Kind> VellumEnclosure::kindFromInt(qint64 value) {
    // Accepts 0 through 3; -1 or 4 give nullopt.
    if (value < 0 || value > static_cast<qint64>(Kind::image))
        return std::nullopt;
    return static_cast<Kind>(value);
}

VellumEnclosure::Kind VellumEnclosure::kindFromMimeType(const QString& type) {
    // A prefix test: "Video/MP4" gives video, "image/png" gives other, never image.
    const QString lower = type.toLower();
    if (lower.startsWith(QLatin1String("audio")))
        return Kind::audio;
    if (lower.startsWith(QLatin1String("video")))
        return Kind::video;
    return Kind::other;
}
