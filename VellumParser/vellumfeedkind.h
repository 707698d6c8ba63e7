#pragma once

#include <QString>

// The kind of a fetched document. No numeric values are stored anywhere.
enum class VellumFeedKind { unknown, rss, rdf, atom, html, opml, json };

[[nodiscard]] QString displayName(VellumFeedKind kind);

// Whether a parse made the feed: neither the empty start (unknown) nor a web page.
[[nodiscard]] inline bool isParsedFeedKind(VellumFeedKind kind) {
    return kind != VellumFeedKind::unknown && kind != VellumFeedKind::html;
}
