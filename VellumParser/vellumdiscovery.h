#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <vector>

#include "VellumParser/vellumfeed.h"

// Finds what a web page announces about its site.
class VellumDiscovery {
  public:
    using FeedsCompletion = std::function<void(std::vector<VellumFeedPtr>)>;

    // Looks for feed links (<link rel="alternate" type="application/rss+xml"
    // ...>) in `pageText` on a queue of its own and calls `completion` once:
    // on the main queue with the feeds in document order; at once on the
    // calling thread when the page is blank; on the discovery queue when the
    // page cannot be read. Relative links resolve against `pageAddress`; only
    // http and https addresses with a host are returned.
    static void discoverFeeds(const QString& pageText, const QUrl& pageAddress, FeedsCompletion completion);

    // The same search, synchronously on the calling thread.
    [[nodiscard]] static std::vector<VellumFeedPtr> feedsInPage(const QString& pageText,
                                                                const QUrl& pageAddress);
};
