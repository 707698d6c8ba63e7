// The feed library beside the floors the aims are set against, one line per format and
// size: library/<format>/<n>.
//   process_ms     `vellum-dump --summary FILE` in a process of its own (CPU, user + system)
//   xmllint_ms     `xmllint --stream --noout FILE` on the same file (XML formats)
//   process_per_xmllint   the ratio of the two
//   path_ms        the readers' path in this process (decoding, recognition, reader)
//   bare_ms        libxml2's SAX2 parser with empty callbacks, or simdjson's DOM parser
//   path_per_bare  the ratio of the two
//   peak_per_byte, held_per_byte  heap the path peaks at and leaves held (the fetched
//                  bytes, kept as the feed's data, and the feed), per document byte
//   process_peak_per_byte  vellum-dump's peak resident size above its peak on the same
//                  feed without entries, per document byte
// CPU figures are the least of five runs, so other work on the machine shows less.
// vellum-dump is looked for beside this program's build (tools/vellum-dump); build it in
// the same tree. Run: newsdrop_bench --benchmark_filter=library/
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <malloc.h>
#include <simdjson.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "benchinputs.h"
#include "countingallocator.h"
#include "readerspath.h"

extern char** environ;

namespace {

using benchinputs::FeedFormat;

constexpr int runs = 5;

struct ChildUsage {
    double cpuMs = 0;
    double peakResidentBytes = 0;
    bool succeeded = false;
};

double milliseconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
}

// Runs `arguments` with standard output and error thrown away, and reports its CPU time
// and its peak resident size. The size is read by /usr/bin/time in between: Linux
// carries the peak of the process that spawns into the child's own figure.
ChildUsage runChild(std::vector<std::string> arguments, const std::string& sizeFile) {
    arguments.insert(arguments.begin(), {"/usr/bin/time", "-f", "%M", "-o", sizeFile});
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return {};
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return {};
    QFile sizes(QString::fromStdString(sizeFile));
    const double peakKiB = sizes.open(QIODevice::ReadOnly) ? sizes.readAll().trimmed().toDouble() : 0;
    return {milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime), peakKiB * 1024,
            WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

template <typename Work> double leastCpuMs(Work work) {
    double least = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        const double start = threadCpuMs();
        work();
        least = std::min(least, threadCpuMs() - start);
    }
    return least;
}

void ignoreMessage(void*, const char*, ...) {}

bool bareSax(const QByteArray& document) {
    xmlSAXHandler handler{};
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = [](void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**,
                                int, int, const xmlChar**) {};
    handler.endElementNs = [](void*, const xmlChar*, const xmlChar*, const xmlChar*) {};
    handler.characters = [](void*, const xmlChar*, int) {};
    handler.cdataBlock = [](void*, const xmlChar*, int) {};
    handler.warning = ignoreMessage;
    handler.error = ignoreMessage;
    xmlParserCtxtPtr context =
        xmlCreateMemoryParserCtxt(document.constData(), static_cast<int>(document.size()));
    if (!context)
        return false;
    *context->sax = handler;
    xmlCtxtUseOptions(context, XML_PARSE_NONET);
    const bool wellFormed = xmlParseDocument(context) == 0 && context->wellFormed;
    xmlFreeParserCtxt(context);
    return wellFormed;
}

// NEWSDROP_BENCH_VELLUM_DUMP names another build's vellum-dump, to compare two versions.
QString vellumDumpPath() {
    const QByteArray chosen = qgetenv("NEWSDROP_BENCH_VELLUM_DUMP");
    if (!chosen.isEmpty())
        return QString::fromLocal8Bit(chosen);
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(self).dir().filePath(QStringLiteral("../tools/vellum-dump/vellum-dump"));
}

// Entries without the longer bodies, so 20,000 of them stay within the document bound
// (about 1 KB an entry, as in the feeds the aims were set on).
void feedLibrary(benchmark::State& state, FeedFormat format, int entryCount) {
    const QByteArray document = benchinputs::feedDocument(format, entryCount, benchinputs::Bodies::none);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("feed"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size()) {
        state.SkipWithError("could not write the document");
        return;
    }
    file.close();
    const std::string file8 = path.toStdString();
    const std::string sizeFile = folder.filePath(QStringLiteral("size")).toStdString();
    const QString emptyPath = folder.filePath(QStringLiteral("empty"));
    QFile empty(emptyPath);
    if (!empty.open(QIODevice::WriteOnly) ||
        empty.write(benchinputs::feedDocument(format, 0, benchinputs::Bodies::none)) <= 0) {
        state.SkipWithError("could not write the empty document");
        return;
    }
    empty.close();
    const std::string emptyFeed = emptyPath.toStdString();
    const auto documentBytes = static_cast<double>(document.size());
    const bool isJson = format == FeedFormat::json;
    for (auto _ : state) {
        if (!benchinputs::readThePath(document)) {
            state.SkipWithError("the parse failed");
            return;
        }
        const double pathMs =
            leastCpuMs([&] { benchmark::DoNotOptimize(benchinputs::readThePath(document)); });
        double bareMs = 0;
        if (isJson) {
            const simdjson::padded_string padded(document.constData(),
                                                 static_cast<std::size_t>(document.size()));
            simdjson::dom::parser parser;
            bareMs = leastCpuMs([&] {
                simdjson::dom::element root;
                benchmark::DoNotOptimize(parser.parse(padded).get(root));
            });
        } else {
            bareMs = leastCpuMs([&] { benchmark::DoNotOptimize(bareSax(document)); });
        }
        state.counters["path_ms"] = pathMs;
        state.counters["bare_ms"] = bareMs;
        state.counters["path_per_bare"] = pathMs / bareMs;

        const QString dump = vellumDumpPath();
        if (QFileInfo::exists(dump)) {
            const auto leastOf = [&](const std::vector<std::string>& command, ChildUsage& least) {
                least.cpuMs = std::numeric_limits<double>::max();
                least.peakResidentBytes = std::numeric_limits<double>::max();
                for (int i = 0; i < runs; ++i) {
                    const ChildUsage usage = runChild(command, sizeFile);
                    if (!usage.succeeded)
                        return false;
                    least.cpuMs = std::min(least.cpuMs, usage.cpuMs);
                    least.peakResidentBytes = std::min(least.peakResidentBytes, usage.peakResidentBytes);
                }
                return true;
            };
            ChildUsage process;
            ChildUsage withoutEntries;
            if (!leastOf({dump.toStdString(), "--summary", file8}, process) ||
                !leastOf({dump.toStdString(), "--summary", emptyFeed}, withoutEntries)) {
                state.SkipWithError("vellum-dump failed");
                return;
            }
            state.counters["process_ms"] = process.cpuMs;
            // The process's own start (libraries, Qt) is what it peaks at on a feed without entries.
            state.counters["process_peak_per_byte"] =
                (process.peakResidentBytes - withoutEntries.peakResidentBytes) / documentBytes;
            if (!isJson) {
                ChildUsage xmllint;
                if (leastOf({"/usr/bin/xmllint", "--stream", "--noout", file8}, xmllint)) {
                    state.counters["xmllint_ms"] = xmllint.cpuMs;
                    state.counters["process_per_xmllint"] = process.cpuMs / xmllint.cpuMs;
                }
            }
        }

        malloc_trim(0);
        countingallocator::start();
        double held = 0;
        {
            const QByteArray fetched(document.constData(), document.size());
            const VellumFeedPtr feed = benchinputs::readThePath(fetched);
            held = static_cast<double>(countingallocator::current());
        }
        const auto peak = static_cast<double>(countingallocator::stop());
        state.counters["peak_per_byte"] = peak / documentBytes;
        state.counters["held_per_byte"] = held / documentBytes;
    }
    state.counters["document_MB"] = documentBytes / 1e6;
}

const bool registered = [] {
    const FeedFormat formats[] = {FeedFormat::rss, FeedFormat::rdf, FeedFormat::atom, FeedFormat::json};
    for (const int entryCount : {2000, 20000}) {
        for (const FeedFormat format : formats) {
            const std::string name =
                "library/" + std::string(benchinputs::formatName(format)) + "/" + std::to_string(entryCount);
            benchmark::RegisterBenchmark(name.c_str(), feedLibrary, format, entryCount)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

} // namespace
