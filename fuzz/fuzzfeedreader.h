#pragma once

// Shared body of the feed-reader fuzz targets: the bytes are decoded as a fetch
// decodes them and read twice into one feed, so the merge with a previous parse runs
// too; the second time unchecked, as a fetch hands a text over, so the strict pass and
// its fall-back to the rewrite run as well. Each parse must complete exactly once.
#include <cstddef>
#include <cstdint>

#include "VellumParser/feedtextdecoding.h"
#include "VellumParser/vellumfeedparser.h"

inline void fuzzFeedReader(VellumFeedKind kind, const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const DecodedFeedText text = decodeFeedBytes(bytes);
    auto feed = std::make_shared<VellumFeed>(kind);
    for (int round = 0; round < 2; ++round) {
        int completions = 0;
        auto parser = makeFeedParser(kind, feed, text.utf8, text.encoding);
        if (round == 1)
            parser->setTextIsUnchecked();
        parser->parse([&](const VellumFeedParser::Result&) { ++completions; });
        if (completions != 1)
            __builtin_trap();
        for (const auto& entry : feed->entries()) {
            (void)entry->key();
            entry->setState(VellumEntry::State::read);
        }
    }
}
