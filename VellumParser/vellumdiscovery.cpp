/*
 * Finds the feeds a web page announces in its <link rel="alternate"> elements. The page is trimmed
 * at both ends of white space and of characters XML forbids, then parsed as XML. Only when that
 * parse gives a document but no feed links is the page parsed again as HTML from its UTF-8 bytes.
 * Each link with a known feed type and an http or https address with a host becomes a new feed
 * holding one alternate link. feedsInPage works on the calling thread; discoverFeeds works on a
 * serial queue made for the call and delivers the feeds on the main queue.
 */
#include "VellumParser/vellumdiscovery.h"

#include <array>
#include <memory>
#include <optional>

#include "VellumParser/markupdocument.h"
#include "VellumParser/sanitizedurl.h"
#include "platform/logging.h"
#include "platform/mainqueue.h"
#include "platform/serialqueue.h"

namespace {

// Pairs a lowercase link type with the feed kind it announces.
struct FeedLinkType {
    QStringView type;
    VellumFeedKind kind;
};

// Kept lowercase because kindForLinkType compares lowered input against it; two types both give
// json.
constexpr std::array<FeedLinkType, 5> feedLinkTypes{{{u"application/rss+xml", VellumFeedKind::rss},
                                                     {u"application/rdf+xml", VellumFeedKind::rdf},
                                                     {u"application/atom+xml", VellumFeedKind::atom},
                                                     {u"application/json", VellumFeedKind::json},
                                                     {u"application/feed+json", VellumFeedKind::json}}};

// Matches the whole lowered type exactly: "Application/RSS+XML" gives rss, but
// "application/rss+xml; charset=utf-8" gives nullopt.
std::optional<VellumFeedKind> kindForLinkType(const QString& type) {
    const QString lowered = type.toLower();
    for (const FeedLinkType& entry : feedLinkTypes) {
        if (lowered == entry.type)
            return entry.kind;
    }
    return std::nullopt;
}

// White space and characters XML does not allow in text.
bool isTrimmed(QChar c) {
    const char16_t u = c.unicode();
    const bool allowedControl = u == 0x9 || u == 0xA || u == 0xD;
    // Tab, line feed and carriage return go through isSpace. Other C0 controls, U+FFFE, U+FFFF and
    // every surrogate code unit, paired or not, are trimmed too.
    return c.isSpace() || (u < 0x20 && !allowedControl) || u == 0xFFFE || u == 0xFFFF || c.isSurrogate();
}

// Moves inward from both ends and leaves the inner text untouched; a page made only of trimmed
// characters gives an empty string.
QString trimmedPage(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmed(text[start]))
        ++start;
    while (end > start && isTrimmed(text[end - 1]))
        --end;
    return text.sliced(start, end - start);
}

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme();
    // Addresses such as mailto: or file:, or an http address without a host, are left out of the
    // results.
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

std::vector<VellumFeedPtr> feedLinks(const MarkupDocument& document, const QUrl& pageAddress) {
    std::vector<VellumFeedPtr> feeds;
    // An invalid page address gives sanitizedURL no base to resolve against.
    const std::optional<QUrl> base = pageAddress.isValid() ? std::optional<QUrl>(pageAddress) : std::nullopt;
    for (const MarkupDocument::Element& link : document.elementsNamed(QStringLiteral("link"))) {
        // The whole rel value must be "alternate" in any case, so a list such as "alternate feed"
        // does not match.
        if (MarkupDocument::attribute(link, "rel").toLower() != u"alternate")
            continue;
        const std::optional<VellumFeedKind> kind = kindForLinkType(MarkupDocument::attribute(link, "type"));
        if (!kind)
            continue;
        // The address keeps its case: paths and queries are case-sensitive.
        const std::optional<QUrl> url = sanitizedURL(MarkupDocument::attribute(link, "href"), base);
        if (!url || !isWebAddress(*url))
            continue;
        const QString title = MarkupDocument::attribute(link, "title");
        auto feedLink = std::make_shared<VellumLink>();
        feedLink->setUrl(*url);
        feedLink->setTitle(title);
        feedLink->setRelation(VellumLinkRelation::alternate);
        feedLink->setLength(0);
        auto feed = std::make_shared<VellumFeed>(*kind);
        feed->setTitle(title);
        feed->links().push_back(std::move(feedLink));
        feeds.push_back(std::move(feed));
    }
    return feeds;
}

// couldRead reports only whether the XML parse gave a document. When it did not, the HTML parse is
// skipped and nothing is returned.
std::vector<VellumFeedPtr> feedsInTrimmedPage(const QString& page, const QUrl& pageAddress, bool& couldRead) {
    const MarkupDocument::ParseResult parsed = MarkupDocument::parseXml(page);
    couldRead = parsed.document != nullptr;
    if (!couldRead) {
        platform::logging::debugLine(platform::logging::feed(),
                                     "VellumDiscovery: Could not generate document");
        return {};
    }
    std::vector<VellumFeedPtr> feeds = feedLinks(*parsed.document, pageAddress);
    if (!feeds.empty())
        return feeds;
    // HTML5 pages that are not XML (unquoted attribute values, "<" in
    // scripts) lose every element after the first fault in XML mode; the
    // HTML parser reads them as browsers do.
    const MarkupDocument::ParseResult html = MarkupDocument::parseHtml(page.toUtf8());
    // If the HTML parse also fails, the empty XML result is returned.
    return html.document ? feedLinks(*html.document, pageAddress) : feeds;
}

} // namespace

std::vector<VellumFeedPtr> VellumDiscovery::feedsInPage(const QString& pageText, const QUrl& pageAddress) {
    const QString page = trimmedPage(pageText);
    if (page.isEmpty())
        return {};
    bool couldRead = false;
    // couldRead is dropped here, so an unreadable page and a page without feeds both give an empty
    // vector.
    return feedsInTrimmedPage(page, pageAddress, couldRead);
}

void VellumDiscovery::discoverFeeds(const QString& pageText, const QUrl& pageAddress,
                                    FeedsCompletion completion) {
    QString page = trimmedPage(pageText);
    if (page.isEmpty()) {
        completion({});
        return;
    }
    // A queue per call; the task holds the last reference, and a queue may be
    // destroyed from inside its own task.
    auto queue = std::make_shared<platform::SerialQueue>(QStringLiteral("feeds_discovery_queue"));
    queue->async([queue, page = std::move(page), pageAddress, completion = std::move(completion)]() mutable {
        bool couldRead = false;
        std::vector<VellumFeedPtr> feeds = feedsInTrimmedPage(page, pageAddress, couldRead);
        if (!couldRead) {
            completion({});
        } else {
            platform::dispatchToMain(
                [feeds = std::move(feeds), completion = std::move(completion)]() mutable {
                    completion(std::move(feeds));
                });
        }
        // Dropped only after completion was called or posted to the main queue, so the queue lives
        // through the whole task.
        queue.reset();
    });
}
