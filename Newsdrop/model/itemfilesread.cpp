/*
 * Gathers everything on disk for one subscription in a single pass: its feed text or a parsed form
 * of it, the validators, the state cache, the icon and the date of its last icon search. Each file
 * read gets a Fingerprint of size and hash. A missing file leaves its fields at their defaults. A
 * data or cache file that exists but cannot be read or decoded is marked unreadable.
 */
#include "model/itemfilesread.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

#include "model/iconsearchfile.h"
#include "model/libraryfiles.h"
#include "model/parsedfeedfile.h"
#include "model/validatorsfile.h"
#include "platform/archive/plistlimits.h"

namespace itemfiles {

namespace {

// Two header values and two numbers; anything larger is not ours.
constexpr qint64 maxValidatorsFileBytes = 64 * 1024;
constexpr qint64 maxIconSearchFileBytes = 1024;

struct ParsedForm {
    parsedfeedfile::Decoded decoded;
    Fingerprint fingerprint;
};

// Written after the text in the same save; a text written later, by a build that does
// not know the file, is newer than it.
std::optional<ParsedForm> readParsedForm(const QString& path, const QFileInfo& text) {
    auto bytes = libraryfiles::readWholeFile(path, parsedfeedfile::maxBytes);
    // Refused when older than the text; the size check below also refuses it when the recorded
    // size differs from the text file's, so a changed text is read again.
    if (!bytes.bytes || bytes.modifiedMs < text.lastModified().toMSecsSinceEpoch())
        return std::nullopt;
    auto decoded = parsedfeedfile::decode(*bytes.bytes);
    if (!decoded || decoded->text.size != text.size())
        return std::nullopt;
    return ParsedForm{std::move(*decoded), Fingerprint::of(*bytes.bytes)};
}

} // namespace

Fingerprint Fingerprint::of(QByteArrayView bytes) {
    // Seeded per process, so no feed can be made to collide with what is on disk.
    return {bytes.size(), qHash(bytes, QHashSeed::globalSeed())};
}

Read read(const Paths& paths) {
    Read read;
    QByteArray dataBytes;
    std::optional<validatorsfile::TextStamp> dataStamp;
    const QFileInfo dataInfo(paths.data);
    if (dataInfo.exists()) {
        if (auto parsed = readParsedForm(paths.data + parsedfeedfile::suffix, dataInfo)) {
            read.data = FileState::read;
            // The text itself is not read; its fingerprint comes from the size the parsed form
            // recorded.
            read.dataFingerprint = Fingerprint::ofUnreadFile(parsed->decoded.text.size);
            read.parsedFeed = std::move(parsed->decoded.feed);
            read.parsedFingerprint = parsed->fingerprint;
            dataStamp = parsed->decoded.text;
        } else if (auto bytes = libraryfiles::readWholeFile(paths.data); bytes.bytes) {
            read.data = FileState::read;
            read.dataFingerprint = Fingerprint::of(*bytes.bytes);
            dataBytes = std::move(*bytes.bytes);
        } else {
            read.data = FileState::unreadable;
        }
    }
    if (auto bytes = libraryfiles::readWholeFile(paths.data + validatorsfile::suffix, maxValidatorsFileBytes);
        bytes.bytes) {
        read.validatorsFingerprint = Fingerprint::of(*bytes.bytes);
        // Validators are checked against the stamp from the parsed form or against the text bytes.
        // With no text, or an empty one, they stay undecoded, but their bytes and fingerprint are
        // kept.
        if (dataStamp)
            read.validators = validatorsfile::decode(*bytes.bytes, *dataStamp);
        else if (!dataBytes.isEmpty())
            read.validators = validatorsfile::decode(*bytes.bytes, dataBytes);
        read.validatorsBytes = std::move(bytes.bytes);
    }
    if (auto bytes = libraryfiles::readWholeFile(paths.cache, platform::PlistLimits{}.maxBytes);
        !bytes.isMissing) {
        if (bytes.bytes)
            read.decodedCache = statecachefile::decode(*bytes.bytes);
        // A cache that exists but does not decode completely counts as unreadable and gets no
        // fingerprint.
        if (read.decodedCache.complete) {
            read.cache = FileState::read;
            read.cacheFingerprint = Fingerprint::of(*bytes.bytes);
        } else {
            read.cache = FileState::unreadable;
        }
    }
    auto image = libraryfiles::readWholeFile(paths.image);
    read.imageExists = !image.isMissing;
    read.image = std::move(image.bytes);
    if (read.image)
        read.imageFingerprint = Fingerprint::of(*read.image);
    if (auto bytes =
            libraryfiles::readWholeFile(paths.image + iconsearchfile::suffix, maxIconSearchFileBytes);
        bytes.bytes) {
        read.iconSearchFingerprint = Fingerprint::of(*bytes.bytes);
        read.iconSearched = iconsearchfile::decode(*bytes.bytes);
    }
    // An icon on disk wins over the .searched file: the date becomes the image file's modification
    // time.
    if (read.image)
        read.iconSearched = QDateTime::fromMSecsSinceEpoch(image.modifiedMs, Qt::UTC);
    return read;
}

} // namespace itemfiles
