#pragma once

#include <QByteArray>

#include <array>
#include <functional>
#include <string>
#include <string_view>

// Synthetic inputs for the benchmarks. Every function is deterministic: the same arguments
// give the same bytes on every run and machine (a fixed seed, no clock), so figures from
// different runs compare. All documents are UTF-8 and well-formed.
namespace benchinputs {

enum class FeedFormat { rss, rdf, atom, json };

inline constexpr std::array xmlFeedFormats{FeedFormat::rss, FeedFormat::rdf, FeedFormat::atom};
inline constexpr std::array feedEntryCounts{50, 2000};
inline constexpr std::array textSizes{1024, 64 * 1024};

// "rss", "rdf", "atom" or "json": the format's part of a benchmark name.
[[nodiscard]] std::string_view formatName(FeedFormat format);

// Calls `shape` for every entry count and format, with the benchmark name's end for them
// ("rss/50").
void forEachFeedShape(
    const std::function<void(FeedFormat format, int entryCount, const std::string& suffix)>& shape);

// Whether some entries carry a longer article body beside their description; `none`
// also keeps each description to its first block (about 1 KB an entry in all).
enum class Bodies { some, none };

// A feed document of the format with entryCount entries: titles with character references,
// links, ids, dates, HTML descriptions (escaped, some as CDATA), categories, some enclosures.
// The entries carry the same content in every format.
[[nodiscard]] QByteArray feedDocument(FeedFormat format, int entryCount, Bodies bodies = Bodies::some);
[[nodiscard]] QByteArray rssFeed(int entryCount, Bodies bodies = Bodies::some);
[[nodiscard]] QByteArray rdfFeed(int entryCount, Bodies bodies = Bodies::some);
[[nodiscard]] QByteArray atomFeed(int entryCount, Bodies bodies = Bodies::some);
[[nodiscard]] QByteArray jsonFeed(int entryCount, Bodies bodies = Bodies::some);

// Exactly byteCount bytes of HTML-like text: paragraphs, lists and quotes with inline markup,
// character references, non-ASCII characters and a few script and style blocks. The end is
// cut at a character boundary, so the last tag may be left open.
[[nodiscard]] QByteArray markupText(int byteCount);

// A QCoreApplication for benchmarks that need an event loop, made once; an
// application object made earlier (the status menu's QApplication) is kept.
void ensureCoreApplication();

// Runs the event loop until `done` holds, sleeping between events. processEvents with a
// time limit drops WaitForMoreEvents and returns at once when nothing is pending, so a
// loop around it spins and bills a whole core to the code it measures.
void runEventsUntil(const std::function<bool()>& done);

// The number of a line of /proc/<process>/status ("VmHWM:", "VmRSS:", "Threads:"),
// in the file's unit (kB for sizes); 0 when there is none. `process` "self": this one.
double processStatusValue(const QByteArray& process, const QByteArray& key);

// The bytes this process has handed to write calls so far ("wchar" of /proc/self/io).
double writtenBytes();

} // namespace benchinputs
