// The feed readers on the benchmark inputs. parse/<format>/<n>: what a fetch costs after
// decoding (recognition, the reader, the merge with the previous parse). read/<format>/<n>:
// the reader and the merge alone on the recognised text, to set beside limit/.../<n>.
// memory/<format>/2000: the heap a parsed feed holds, against the document's size.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "VellumParser/feedkinddetection.h"
#include "VellumParser/vellumfeedparser.h"
#include "benchinputs.h"

namespace {

using benchinputs::FeedFormat;

// The return after the switch covers values outside the enumerators.
VellumFeedKind kindOf(FeedFormat format) {
    switch (format) {
    case FeedFormat::rss:
        return VellumFeedKind::rss;
    case FeedFormat::rdf:
        return VellumFeedKind::rdf;
    case FeedFormat::atom:
        return VellumFeedKind::atom;
    case FeedFormat::json:
        return VellumFeedKind::json;
    }
    return VellumFeedKind::unknown;
}

// Reports false unless the callback ran with a feed rather than an error.
bool parseInto(const VellumFeedPtr& feed, VellumFeedKind kind, const QString& text) {
    bool succeeded = false;
    auto parser = makeFeedParser(kind, feed, text, QStringConverter::Utf8);
    parser->parse([&succeeded](const VellumFeedParser::Result& result) {
        succeeded = std::holds_alternative<VellumFeedPtr>(result);
    });
    return succeeded;
}

// Detection may rewrite textToParse; the kind is dropped and only the text is kept. This lets
// read/ and memory/ skip recognition inside their loops.
QString recognisedText(const QString& text) {
    QString textToParse = text;
    (void)detectFeedKind(text, textToParse);
    return textToParse;
}

void parseFeed(benchmark::State& state, FeedFormat format, int entryCount) {
    const QByteArray document = benchinputs::feedDocument(format, entryCount);
    const QString text = QString::fromUtf8(document);
    // The feed keeps each iteration's entries, so every parse merges with the one before.
    auto feed = std::make_shared<VellumFeed>(kindOf(format));
    for (auto _ : state) {
        QString textToParse = text;
        // Recognition runs inside the timed loop here, as on a fetch.
        const VellumFeedKind kind = detectFeedKind(text, textToParse);
        if (!parseInto(feed, kind, textToParse)) {
            state.SkipWithError("the parse failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * document.size());
    // The entry count after the last merge shows whether repeated merges kept the count stable.
    state.counters["entries"] = static_cast<double>(feed->entries().size());
}

void readFeed(benchmark::State& state, FeedFormat format, int entryCount) {
    const QByteArray document = benchinputs::feedDocument(format, entryCount);
    const QString text = recognisedText(QString::fromUtf8(document));
    // The kind comes from the input's format, not from detection.
    const VellumFeedKind kind = kindOf(format);
    auto feed = std::make_shared<VellumFeed>(kind);
    for (auto _ : state) {
        if (!parseInto(feed, kind, text)) {
            state.SkipWithError("the parse failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * document.size());
    state.counters["entries"] = static_cast<double>(feed->entries().size());
}

void feedMemory(benchmark::State& state, FeedFormat format, int entryCount) {
    const QByteArray document = benchinputs::feedDocument(format, entryCount);
    const QString text = recognisedText(QString::fromUtf8(document));
    const VellumFeedKind kind = kindOf(format);
    double heldBytes = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        // A new feed each time, so the delta is one parse's holding, not a merge.
        auto feed = std::make_shared<VellumFeed>(kind);
        if (!parseInto(feed, kind, text)) {
            state.SkipWithError("the parse failed");
            return;
        }
        const size_t after = mallinfo2().uordblks;
        // Subtracting as doubles lets a shrinking heap show as a negative value rather than wrap
        // as size_t.
        heldBytes = static_cast<double>(after) - static_cast<double>(before);
        benchmark::DoNotOptimize(feed);
    }
    state.counters["heldBytes"] = heldBytes;
    state.counters["documentBytes"] = static_cast<double>(document.size());
    // For example, 4,000,000 held bytes over a 1,000,000-byte document gives 4.
    state.counters["heldPerDocumentByte"] = heldBytes / static_cast<double>(document.size());
}

const bool registered = [] {
    // Each shape gets parse/ and read/. memory/ runs only at 2,000 entries and is pinned to 3
    // iterations.
    benchinputs::forEachFeedShape([](FeedFormat format, int entryCount, const std::string& suffix) {
        benchmark::RegisterBenchmark(("parse/" + suffix).c_str(), parseFeed, format, entryCount);
        benchmark::RegisterBenchmark(("read/" + suffix).c_str(), readFeed, format, entryCount);
        if (entryCount == 2000)
            benchmark::RegisterBenchmark(("memory/" + suffix).c_str(), feedMemory, format, entryCount)
                ->Iterations(3);
    });
    return true;
}();

} // namespace
