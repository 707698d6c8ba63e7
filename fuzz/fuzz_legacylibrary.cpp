// The legacy library is read once from whatever an older version (or anyone) left in
// the library folder: any property list must import without crashing.
#include <cstddef>
#include <cstdint>

#include "model/feedgroup.h"
#include "model/inertfeedsession.h"
#include "model/librarystorage.h"
#include "platform/archive/plistreader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = platform::readPropertyList(QByteArrayView(data, static_cast<qsizetype>(size)));
    if (!value || value.value().type() != platform::PlistValue::Type::Array)
        return 0;
    static const LibraryStorage storage(QStringLiteral("/nonexistent"), InertFeedSession::factory());
    auto group = std::make_shared<FeedGroup>(QStringLiteral("__LEGACY_FEED_GROUP__"));
    storage.importLegacyFeeds(group, value.value().toArray());
    return 0;
}
