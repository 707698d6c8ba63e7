// "Saved Articles.newsdrop" is read at every start; a damaged or foreign archive must
// be refused or read, never crash, and what is read must survive a write.
#include <cstddef>
#include <cstdint>

#include "model/articlearchive.h"
#include "platform/keyedarchiver.h"
#include "platform/keyedunarchiver.h"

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
    static const auto classes = articlearchive::savedArticlesClasses(
        [](const QUrl& url) { return std::make_shared<InertSession>(url); });
    const auto root =
        platform::KeyedUnarchiver::unarchive(QByteArrayView(data, static_cast<qsizetype>(size)), classes,
                                             articlearchive::savedArticlesRootClasses());
    if (!root || root.value().type() != platform::ArchiveValue::Type::Array)
        return 0;
    const auto written = platform::KeyedArchiver::archive(root.value());
    if (written && !platform::KeyedUnarchiver::unarchive(written.value(), classes,
                                                         articlearchive::savedArticlesRootClasses()))
        __builtin_trap();
    return 0;
}
