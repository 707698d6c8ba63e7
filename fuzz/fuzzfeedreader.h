#pragma once

// Shared body of the feed-reader fuzz targets: the bytes are decoded as a fetch
// decodes them and read twice into one feed, so the merge with a previous parse runs
// too. Each parse must complete exactly once.
#include <QStringDecoder>

#include <cstddef>
#include <cstdint>

#include "VellumParser/vellumfeedparser.h"

inline void fuzzFeedReader(VellumFeedKind kind, const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    if (utf8.hasError()) {
        text = QString::fromLatin1(bytes);
        encoding = QStringConverter::Latin1;
    }
    auto feed = std::make_shared<VellumFeed>(kind);
    for (int round = 0; round < 2; ++round) {
        int completions = 0;
        makeFeedParser(kind, feed, text, encoding)->parse([&](const VellumFeedParser::Result&) {
            ++completions;
        });
        if (completions != 1)
            __builtin_trap();
        for (const auto& entry : feed->entries()) {
            (void)entry->key();
            entry->setState(VellumEntry::State::read);
        }
    }
}
