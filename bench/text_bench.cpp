// The text helpers on HTML-like text: text/<helper>/<bytes>. The tag stripper's literal
// rules remove every copy of each tag pair it meets, so its cost grows with the text size
// times the number of distinct tags; these figures watch that.
#include <benchmark/benchmark.h>

#include <QString>
#include <QUrl>

#include "VellumParser/feeddate.h"
#include "VellumParser/htmlentities.h"
#include "VellumParser/removinghtmltags.h"
#include "VellumParser/vellumdiscovery.h"
#include "benchinputs.h"

namespace {

// The text is decoded from UTF-8 once, outside the timed loop, so each iteration times only the
// helper call. Throughput is counted in bytes of the UTF-8 input rather than in QString length, so
// figures with non-ASCII text stay comparable across sizes.
void textHelper(benchmark::State& state, QString (*helper)(const QString&), int byteCount) {
    const QByteArray bytes = benchinputs::markupText(byteCount);
    const QString text = QString::fromUtf8(bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(helper(text));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The four strings cover an RFC 822 date, an ISO 8601 date in UTC, one with a colon offset, and
// one with fractional seconds and a colonless offset, so each date reader path runs on every
// iteration.
void feedDates(benchmark::State& state) {
    const QString dates[] = {
        QStringLiteral("Tue, 10 Jun 2003 04:00:00 GMT"), QStringLiteral("2024-03-05T06:07:08Z"),
        QStringLiteral("2024-03-05T06:07:08+01:00"), QStringLiteral("2024-03-05T06:07:08.123-0100")};
    for (auto _ : state) {
        for (const QString& date : dates)
            benchmark::DoNotOptimize(dateFromFeedString(date));
    }
    // The 4 is the length of dates; the rate then reads per date string, not per pass over the
    // array.
    state.SetItemsProcessed(state.iterations() * 4);
}

// The page gets a head with one alternate RSS link before the body text, so discovery has exactly
// one feed to find while the body adds bulk. The bytes processed include this wrapper, not only
// the generated text.
void discoverFeedLinks(benchmark::State& state, int byteCount) {
    QByteArray page =
        "<!DOCTYPE html>\n<html><head><title>Blog &amp; more</title>"
        "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"/feed.xml\" title=\"Posts\"/>"
        "</head><body>";
    page += benchinputs::markupText(byteCount);
    page += "</body></html>";
    const QString text = QString::fromUtf8(page);
    const QUrl address(QStringLiteral("https://example.com/"));
    for (auto _ : state)
        benchmark::DoNotOptimize(VellumDiscovery::feedsInPage(text, address));
    state.SetBytesProcessed(state.iterations() * page.size());
}

// For each size in textSizes, registers strip, decode, encode and discovery runs named like
// "text/strip/<size>". The date run takes no size and is registered once, as "text/date/4".
void registerAll() {
    for (int size : benchinputs::textSizes) {
        const std::string suffix = "/" + std::to_string(size);
        benchmark::RegisterBenchmark(("text/strip" + suffix).c_str(), textHelper, removingHTMLTags, size);
        // The cast picks the overload taking a const QString&, so the function pointer matches
        // textHelper's helper parameter.
        benchmark::RegisterBenchmark(("text/decode" + suffix).c_str(), textHelper,
                                     static_cast<QString (*)(const QString&)>(decodeHTMLCharacterReferences),
                                     size);
        benchmark::RegisterBenchmark(("text/encode" + suffix).c_str(), textHelper,
                                     encodeHTMLCharacterReferences, size);
        benchmark::RegisterBenchmark(("discover/feeds" + suffix).c_str(), discoverFeedLinks, size);
    }
    benchmark::RegisterBenchmark("text/date/4", feedDates);
}

// Registration happens during static initialization, before the benchmark main lists the
// benchmarks. The comma expression gives the constant an int value, so registerAll can run at
// namespace scope.
const int registered = (registerAll(), 0);

} // namespace
