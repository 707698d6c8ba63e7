// Web pages a user subscribes to reach feed-link discovery unchecked.
#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>

#include "VellumParser/vellumdiscovery.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Each feed found must carry exactly one link holding a URL. That URL must be absolute http or
    // https with a host, so relative hrefs count only once resolved against the page address.
    for (const VellumFeedPtr& feed : VellumDiscovery::feedsInPage(text, QUrl("https://example.com/blog/"))) {
        if (feed->links().size() != 1 || !feed->links().front()->url())
            __builtin_trap();
        const QUrl url = *feed->links().front()->url();
        if ((url.scheme() != "http" && url.scheme() != "https") || url.host().isEmpty())
            __builtin_trap();
    }
    return 0;
}
