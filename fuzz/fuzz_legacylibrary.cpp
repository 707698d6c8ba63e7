// The legacy library is read once from whatever an older version (or anyone) left in
// the library folder: any property list must import without crashing.
#include <cstddef>
#include <cstdint>

#include "model/feedgroup.h"
#include "model/librarystorage.h"
#include "platform/plistreader.h"

namespace {

class InertSession : public FeedSession {
  public:
    explicit InertSession(QUrl url) : m_url(std::move(url)) {}
    [[nodiscard]] QUrl url() const override { return m_url; }
    [[nodiscard]] VellumFeedPtr feed() const override { return nullptr; }
    void setDelegate(std::weak_ptr<VellumSessionDelegate>) override {}
    void setCustomUserAgent(const QString&) override {}
    void start(const QByteArray&) override {}

  private:
    QUrl m_url;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = platform::readPropertyList(QByteArrayView(data, static_cast<qsizetype>(size)));
    if (!value || value.value().type() != platform::PlistValue::Type::Array)
        return 0;
    static const LibraryStorage storage(QStringLiteral("/nonexistent"),
                                        [](const QUrl& url) { return std::make_shared<InertSession>(url); });
    auto group = std::make_shared<FeedGroup>(QStringLiteral("__LEGACY_FEED_GROUP__"));
    storage.importLegacyFeeds(group, value.value().toArray());
    return 0;
}
