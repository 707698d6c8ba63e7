// One entry carrying many links, as a hostile feed may send: links/<reader>/<n> reads one
// RSS item or Atom entry with n distinct links, links/set/<n> inserts n links into an
// entry's link set. Time per link (items/s) must not grow with n.
#include <benchmark/benchmark.h>

#include <string>

#include "VellumParser/vellumfeedparser.h"
#include "VellumParser/vellumlink.h"

namespace {

// Builds a document with one RSS item or one Atom entry carrying linkCount links. Each URL ends in
// its own index, so no two links are equal and the set cannot merge them. For a linkCount of 3 the
// item holds article/0, article/1 and article/2. RSS puts each URL in a <link> element's text;
// Atom puts it in the href of a rel="alternate" link.
QString oneEntryWithLinks(VellumFeedKind kind, int linkCount) {
    QString text;
    if (kind == VellumFeedKind::rss) {
        text = QStringLiteral("<rss version=\"2.0\"><channel><title>t</title><item><title>i</title>");
        for (int i = 0; i < linkCount; ++i)
            text += QStringLiteral("<link>https://example.org/article/%1</link>").arg(i);
        text += QStringLiteral("</item></channel></rss>");
    } else {
        text =
            QStringLiteral("<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>t</title><entry><id>1</id>");
        for (int i = 0; i < linkCount; ++i)
            text +=
                QStringLiteral("<link rel=\"alternate\" href=\"https://example.org/article/%1\"/>").arg(i);
        text += QStringLiteral("</entry></feed>");
    }
    return text;
}

void readEntryWithLinks(benchmark::State& state, VellumFeedKind kind, int linkCount) {
    const QString text = oneEntryWithLinks(kind, linkCount);
    for (auto _ : state) {
        // A new feed on every iteration, so each parse starts empty rather than merging with the
        // previous one.
        auto feed = std::make_shared<VellumFeed>(kind);
        bool succeeded = false;
        makeFeedParser(kind, feed, text, QStringConverter::Utf8)
            ->parse([&succeeded](const VellumFeedParser::Result& result) {
                succeeded = std::holds_alternative<VellumFeedPtr>(result);
            });
        // The run stops with an error unless exactly one entry came out holding all linkCount
        // links, so a reader that drops links cannot report a better time.
        if (!succeeded || feed->entries().size() != 1 ||
            feed->entries()[0]->links().size() != static_cast<size_t>(linkCount)) {
            state.SkipWithError("the entry did not keep every link");
            return;
        }
    }
    // Counting links as items turns the report into a rate per link, which is what must stay flat
    // across the sizes.
    state.SetItemsProcessed(state.iterations() * linkCount);
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}

// The links are built before the timed loop, so only inserting them into a fresh set is measured.
// DoNotOptimize on the size keeps that work from being dropped.
void insertLinks(benchmark::State& state, int linkCount) {
    std::vector<VellumLinkPtr> links;
    for (int i = 0; i < linkCount; ++i) {
        auto link = std::make_shared<VellumLink>();
        link->setUrl(QUrl(QStringLiteral("https://example.org/article/%1").arg(i)));
        links.push_back(std::move(link));
    }
    for (auto _ : state) {
        VellumLinkSet set;
        for (const auto& link : links)
            set.insert(link);
        benchmark::DoNotOptimize(set.size());
    }
    state.SetItemsProcessed(state.iterations() * linkCount);
}

void registerAll() {
    // The sizes span a factor of eight; a per-link time that grows with n shows up between them.
    for (int linkCount : {5000, 20000, 40000}) {
        const std::string suffix = "/" + std::to_string(linkCount);
        benchmark::RegisterBenchmark(("links/rss" + suffix).c_str(), readEntryWithLinks, VellumFeedKind::rss,
                                     linkCount)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("links/atom" + suffix).c_str(), readEntryWithLinks,
                                     VellumFeedKind::atom, linkCount)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("links/set" + suffix).c_str(), insertLinks, linkCount)
            ->Unit(benchmark::kMillisecond);
    }
}

// The comma expression calls registerAll during static initialisation, before the benchmark main
// runs what was registered.
const int registered = (registerAll(), 0);

} // namespace
