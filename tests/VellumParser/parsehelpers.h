#pragma once

#include <QString>
#include <gtest/gtest.h>

#include "VellumParser/vellumfeedparser.h"

namespace parsetest {

// Runs one parse of `text` into `feed` with the reader for `readerKind` and checks
// that it completed exactly once before returning.
inline VellumFeedParser::Result parseInto(const VellumFeedPtr& feed, VellumFeedKind readerKind,
                                          const QString& text,
                                          QStringConverter::Encoding encoding = QStringConverter::Utf8) {
    auto parser = makeFeedParser(readerKind, feed, text, encoding);
    int completions = 0;
    VellumFeedParser::Result result =
        VellumFeedParserError{VellumFeedParserError::Kind::invalidFeed, std::nullopt};
    parser->parse([&](const VellumFeedParser::Result& r) {
        ++completions;
        result = r;
    });
    EXPECT_EQ(completions, 1);
    return result;
}

// A new feed of `kind` filled from `text` by that kind's reader; fails the test on error.
inline VellumFeedPtr parsed(VellumFeedKind kind, const QString& text) {
    auto feed = std::make_shared<VellumFeed>(kind);
    const auto result = parseInto(feed, kind, text);
    if (const auto* error = std::get_if<VellumFeedParserError>(&result)) {
        ADD_FAILURE() << "parse failed: " << static_cast<int>(error->kind) << " "
                      << error->parserError.value_or(QString()).toStdString();
    }
    return feed;
}

inline const VellumFeedParserError* errorOf(const VellumFeedParser::Result& result) {
    return std::get_if<VellumFeedParserError>(&result);
}

} // namespace parsetest
