#pragma once

#include <QString>

// The kind of a fetched document. No numeric values are stored anywhere.
enum class VellumFeedKind { unknown, rss, rdf, atom, html, opml, json };

[[nodiscard]] QString displayName(VellumFeedKind kind);
