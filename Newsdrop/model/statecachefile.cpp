#include "model/statecachefile.h"

#include "platform/archive/plistreader.h"
#include "platform/archive/plistwriter.h"

namespace statecachefile {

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
    if (!value || value.value().type() != platform::PlistValue::Type::Dictionary)
        return decoded;
    const auto& dictionary = value.value().toDictionary();
    decoded.cache.reserve(static_cast<qsizetype>(dictionary.size()));
    decoded.complete = true;
    for (const auto& [key, state] : dictionary) {
        if (state.type() == platform::PlistValue::Type::Integer)
            decoded.cache.insert(key, state.toInteger());
        else
            decoded.complete = false;
    }
    return decoded;
}

} // namespace statecachefile
