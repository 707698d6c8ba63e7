/*
 * Converts a subscription's read-state cache to and from a property-list dictionary of integers.
 * decode parses the whole list first and falls back to salvaging a cut binary dictionary. complete
 * is true only when the whole list parsed as a dictionary whose values are all integers.
 */
#include "model/statecachefile.h"

#include "platform/archive/binaryplistsalvage.h"
#include "platform/archive/plistreader.h"
#include "platform/archive/plistwriter.h"

namespace statecachefile {

namespace {

// Entries whose value is not an integer are dropped and mark the result incomplete; the rest keep
// their key.
void addIntegers(const platform::PlistDictionary& dictionary, Decoded& decoded) {
    decoded.cache.reserve(static_cast<qsizetype>(dictionary.size()));
    for (const auto& [key, state] : dictionary) {
        if (state.type() == platform::PlistValue::Type::Integer)
            decoded.cache.insert(key, state.toInteger());
        else
            decoded.complete = false;
    }
}

} // namespace

std::optional<QByteArray> encode(const ArticleStateStore::StateCache& cache) {
    platform::PlistDictionary dictionary;
    for (auto it = cache.cbegin(); it != cache.cend(); ++it)
        dictionary.emplace(it.key(), platform::PlistValue::integer(it.value()));
    auto bytes = platform::writeBinaryPropertyList(platform::PlistValue::dictionary(std::move(dictionary)));
    if (!bytes)
        return std::nullopt;
    return std::move(bytes).value();
}

Decoded decode(QByteArrayView bytes) {
    Decoded decoded;
    const auto value = platform::readPropertyList(bytes);
    if (!value) {
        // A save cut short (a full disk, a crash on a file system without atomic
        // renames) loses the table at the end, not the states before it.
        if (const auto salvaged = platform::salvageCutBinaryDictionary(bytes))
            addIntegers(*salvaged, decoded);
        return decoded;
    }
    if (value.value().type() != platform::PlistValue::Type::Dictionary)
        return decoded;
    // Set before the entries are read so addIntegers can still clear it.
    decoded.complete = true;
    addIntegers(value.value().toDictionary(), decoded);
    return decoded;
}

} // namespace statecachefile
