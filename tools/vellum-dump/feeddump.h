#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringConverter>
#include <optional>

#include "VellumParser/feedtextdecoding.h"
#include "VellumParser/vellumfeed.h"
#include "VellumParser/vellumfeedparsererror.h"

// What vellum-dump prints, shared with the golden-file tests.
namespace feeddump {

struct ParseOutcome {
    VellumFeedKind kind = VellumFeedKind::unknown;
    VellumFeedPtr feed;
    std::optional<QString> error;
};

// Recognises the text and runs the reader of its kind, into `previous` when that
// feed can be kept (as the fetch session keeps its feed), else into a new feed.
// `text` comes from decodeFeedBytes, as in the fetch session.
[[nodiscard]] ParseOutcome parseText(const DecodedFeedText& text, const VellumFeedPtr& previous = nullptr);

// The feed and its entries. Dates at or after `parseMoment` print as "now": the
// readers put the parse moment where a document gives no date.
[[nodiscard]] QJsonObject dumpFeed(VellumFeedKind kind, const VellumFeed& feed, const QDateTime& parseMoment);
// The kind and the number of entries, links, categories and enclosures.
[[nodiscard]] QJsonObject summarizeFeed(VellumFeedKind kind, const VellumFeed& feed);
// The feeds a web page announces.
[[nodiscard]] QJsonObject dumpDiscoveredFeeds(const std::vector<VellumFeedPtr>& feeds);

// Indented JSON with a final line break.
[[nodiscard]] QByteArray render(const QJsonObject& object);

[[nodiscard]] QString errorText(const VellumFeedParserError& error);

} // namespace feeddump
