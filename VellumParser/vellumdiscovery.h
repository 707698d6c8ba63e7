#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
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

    // What a search for a site's icon came to. Without an icon, `siteAnswered` tells a
    // site that answered for its "favicon.ico" (so asking again soon finds nothing
    // either) from one that could not be reached.
    struct IconSearch {
        std::optional<QByteArray> icon;
        bool siteAnswered = false;
    };
    using IconCompletion = std::function<void(IconSearch)>;

    // Looks for the icon of the site at `siteAddress`: the icon links of its start
    // page, in document order, then its "favicon.ico". Calls `completion` once, on
    // the main queue. Any thread.
    static void discoverIcon(const QUrl& siteAddress, IconCompletion completion);

    // The feed-link search of discoverFeeds, synchronously on the calling thread.
    [[nodiscard]] static std::vector<VellumFeedPtr> feedsInPage(const QString& pageText,
                                                                const QUrl& pageAddress);
};
