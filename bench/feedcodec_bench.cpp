// A feed's cached form against the parse it replaces at a start. codec/parse/<format>/<n>:
// the stored text read as a fetch reads it, each entry's state key made, as a start does
// today. codec/decode/<format>/<n>: the same feed from its encoding, state keys made.
// codec/encode/<format>/<n>: writing that encoding, which a pool thread does after a
// fetch; the counters give its size against the document's.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "VellumParser/vellumfeedcodec.h"
#include "benchinputs.h"
#include "readerspath.h"

namespace {

using benchinputs::FeedFormat;

void parseStoredText(benchmark::State& state, FeedFormat format, int entryCount) {
    const QByteArray document = benchinputs::feedDocument(format, entryCount);
    for (auto _ : state) {
        const VellumFeedPtr feed = benchinputs::readThePath(document);
        if (!feed) {
            state.SkipWithError("the parse failed");
            return;
        }
        for (const auto& entry : feed->entries())
            entry->keepStateKey();
    }
    state.SetBytesProcessed(state.iterations() * document.size());
}

std::optional<QByteArray> encodedDocument(FeedFormat format, int entryCount) {
    const VellumFeedPtr feed = benchinputs::readThePath(benchinputs::feedDocument(format, entryCount));
    return feed ? vellumfeedcodec::encode(*feed) : std::nullopt;
}

void decodeFeed(benchmark::State& state, FeedFormat format, int entryCount) {
    const auto encoded = encodedDocument(format, entryCount);
    if (!encoded) {
        state.SkipWithError("no encoding");
        return;
    }
    for (auto _ : state) {
        if (!vellumfeedcodec::decode(*encoded)) {
            state.SkipWithError("the decode failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * encoded->size());
}

void encodeFeed(benchmark::State& state, FeedFormat format, int entryCount) {
    const QByteArray document = benchinputs::feedDocument(format, entryCount);
    const VellumFeedPtr feed = benchinputs::readThePath(document);
    if (!feed) {
        state.SkipWithError("the parse failed");
        return;
    }
    qsizetype size = 0;
    for (auto _ : state) {
        const auto encoded = vellumfeedcodec::encode(*feed);
        if (!encoded) {
            state.SkipWithError("the encode refused the feed");
            return;
        }
        size = encoded->size();
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["encodedBytes"] = static_cast<double>(size);
    state.counters["documentBytes"] = static_cast<double>(document.size());
}

const bool registered = [] {
    benchinputs::forEachFeedShape([](FeedFormat format, int entryCount, const std::string& suffix) {
        benchmark::RegisterBenchmark(("codec/parse/" + suffix).c_str(), parseStoredText, format, entryCount);
        benchmark::RegisterBenchmark(("codec/decode/" + suffix).c_str(), decodeFeed, format, entryCount);
        benchmark::RegisterBenchmark(("codec/encode/" + suffix).c_str(), encodeFeed, format, entryCount);
    });
    return true;
}();

} // namespace
