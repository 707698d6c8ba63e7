// The floor under the parse benchmarks: what the XML and JSON libraries cost on the same
// inputs before any reader does its own work. A parse/<format>/<n> figure is read against
// the limit/.../<format>/<n> figure of the same run.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <simdjson.h>

#include <memory>
#include <string>

#include "benchinputs.h"

namespace {

using benchinputs::FeedFormat;

void ignoreStartElement(void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
                        const xmlChar**) {}
void ignoreEndElement(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
void ignoreCharacters(void*, const xmlChar*, int) {}
void ignoreMessage(void*, const char*, ...) {}

// The SAX2 (namespace-aware) events a reader listens to, each doing nothing.
xmlSAXHandler emptyHandler() {
    xmlSAXHandler handler{};
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = ignoreStartElement;
    handler.endElementNs = ignoreEndElement;
    handler.characters = ignoreCharacters;
    handler.cdataBlock = ignoreCharacters;
    handler.warning = ignoreMessage;
    handler.error = ignoreMessage;
    return handler;
}

struct ParserContextDeleter {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

// Default options: entities are not substituted and no DTD is loaded; NONET on top.
bool saxParse(const xmlSAXHandler& handler, const QByteArray& document) {
    std::unique_ptr<xmlParserCtxt, ParserContextDeleter> context(
        xmlCreateMemoryParserCtxt(document.constData(), static_cast<int>(document.size())));
    if (!context)
        return false;
    *context->sax = handler;
    context->userData = nullptr;
    xmlCtxtUseOptions(context.get(), XML_PARSE_NONET);
    return xmlParseDocument(context.get()) == 0 && context->wellFormed;
}

void saxEmptyCallbacks(benchmark::State& state, FeedFormat format, int entryCount) {
    const QByteArray document = benchinputs::feedDocument(format, entryCount);
    const xmlSAXHandler handler = emptyHandler();
    if (!saxParse(handler, document)) {
        state.SkipWithError("the generated document is not well-formed XML");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(saxParse(handler, document));
    state.SetBytesProcessed(state.iterations() * document.size());
    state.counters["bytes"] = static_cast<double>(document.size());
}

// The padding simdjson needs is paid once here; a reader holding a QByteArray pays one copy more.
void simdjsonDom(benchmark::State& state, int entryCount) {
    const QByteArray document = benchinputs::jsonFeed(entryCount);
    const simdjson::padded_string padded(document.constData(), static_cast<std::size_t>(document.size()));
    simdjson::dom::parser parser;
    if (parser.parse(padded).error() != simdjson::SUCCESS) {
        state.SkipWithError("the generated document is not valid JSON");
        return;
    }
    for (auto _ : state) {
        simdjson::dom::element root;
        benchmark::DoNotOptimize(parser.parse(padded).get(root));
    }
    state.SetBytesProcessed(state.iterations() * document.size());
    state.counters["bytes"] = static_cast<double>(document.size());
}

const bool registered = [] {
    for (const int entryCount : benchinputs::feedEntryCounts) {
        for (const FeedFormat format : benchinputs::xmlFeedFormats) {
            const std::string name = "limit/sax/" + std::string(benchinputs::formatName(format)) + "/" +
                                     std::to_string(entryCount);
            benchmark::RegisterBenchmark(name.c_str(), saxEmptyCallbacks, format, entryCount);
        }
        const std::string name = "limit/simdjson/json/" + std::to_string(entryCount);
        benchmark::RegisterBenchmark(name.c_str(), simdjsonDom, entryCount);
    }
    return true;
}();

} // namespace
