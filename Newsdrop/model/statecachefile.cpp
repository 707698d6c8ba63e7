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

std::optional<ArticleStateStore::StateCache> decode(QByteArrayView bytes) {
    const auto value = platform::readPropertyList(bytes);
    if (!value || value.value().type() != platform::PlistValue::Type::Dictionary)
        return std::nullopt;
    ArticleStateStore::StateCache cache;
    const auto& dictionary = value.value().toDictionary();
    cache.reserve(static_cast<qsizetype>(dictionary.size()));
    for (const auto& [key, state] : dictionary) {
        if (state.type() != platform::PlistValue::Type::Integer)
            return std::nullopt;
        cache.insert(key, state.toInteger());
    }
    return cache;
}

} // namespace statecachefile
