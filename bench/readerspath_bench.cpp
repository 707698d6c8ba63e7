// The readers' path as a fetch runs it, from the fetched bytes to the filled feed:
// decoding, recognition and the reader. path/<format>/<n>: its time, to set beside
// limit/sax/<format>/<n> and limit/simdjson/json/<n>. memory/path/<format>/<n>: the
// peak heap it reaches (the fetched bytes included) and what it leaves held (the
// bytes, which the feed keeps as its data, and the feed), against the document's size.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "VellumParser/feedkinddetection.h"
#include "VellumParser/feedtextdecoding.h"
#include "VellumParser/vellumfeedparser.h"
#include "benchinputs.h"
#include "countingallocator.h"
#include "readerspath.h"

namespace {

using benchinputs::FeedFormat;
using benchinputs::readThePath;

void pathTime(benchmark::State& state, FeedFormat format, int entryCount) {
    const QByteArray document = benchinputs::feedDocument(format, entryCount);
    for (auto _ : state) {
        if (!readThePath(document)) {
            state.SkipWithError("the parse failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * document.size());
}

void pathMemory(benchmark::State& state, FeedFormat format, int entryCount) {
    const QByteArray document = benchinputs::feedDocument(format, entryCount);
    double peak = 0;
    double held = 0;
    for (auto _ : state) {
        malloc_trim(0);
        countingallocator::start();
        {
            // The body as the transfer collected it.
            const QByteArray fetched(document.constData(), document.size());
            const VellumFeedPtr feed = readThePath(fetched);
            held = static_cast<double>(countingallocator::current());
            if (!feed) {
                (void)countingallocator::stop();
                state.SkipWithError("the parse failed");
                return;
            }
        }
        peak = static_cast<double>(countingallocator::stop());
    }
    const auto documentBytes = static_cast<double>(document.size());
    state.counters["documentBytes"] = documentBytes;
    state.counters["peakPerDocumentByte"] = peak / documentBytes;
    state.counters["heldPerDocumentByte"] = held / documentBytes;
}

const bool registered = [] {
    benchinputs::forEachFeedShape([](FeedFormat format, int entryCount, const std::string& suffix) {
        benchmark::RegisterBenchmark(("path/" + suffix).c_str(), pathTime, format, entryCount);
        if (entryCount == 2000)
            benchmark::RegisterBenchmark(("memory/path/" + suffix).c_str(), pathMemory, format, entryCount)
                ->Iterations(1);
    });
    return true;
}();

} // namespace

VellumFeedPtr benchinputs::readThePath(const QByteArray& fetched) {
    const DecodedFeedText decoded = decodeFeedBytes(fetched);
    FeedRecognition recognition = recogniseFeed(decoded.utf8);
    auto feed = std::make_shared<VellumFeed>(recognition.kind);
    auto parser =
        makeFeedParser(recognition.kind, feed, std::move(recognition.textToParse), decoded.encoding);
    if (recognition.isUnchecked)
        parser->setTextIsUnchecked();
    bool succeeded = false;
    parser->parse([&](const VellumFeedParser::Result& result) {
        succeeded = std::holds_alternative<VellumFeedPtr>(result);
    });
    if (!succeeded)
        return nullptr;
    feed->setData(parser->parseString());
    return feed;
}
