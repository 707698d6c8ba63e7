// Writing and reading keyed archives of N records shaped like saved articles (five text
// fields, an integer, a link dictionary). Saving happens on the main thread at every
// save and unsave, so the figures bound how long the window waits.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/archive/keyedarchivable.h"
#include "platform/archive/keyedarchiveclasses.h"
#include "platform/archive/keyedarchiver.h"
#include "platform/archive/keyedunarchiver.h"

namespace {

const QString recordClass = QStringLiteral("Bench.Record");

// The five keys written by encodeWithArchiver are the ones decode reads back, so a key renamed in
// one must be renamed in the other.
struct Record : platform::KeyedArchivable {
    QString identifier;
    QString title;
    QString content;
    qint64 kind = 0;
    platform::ArchiveArray links;

    // This one class name is the recordClass that archiveRead registers with decode.
    QStringList archiveClassNames() const override { return {recordClass}; }
    void encodeWithArchiver(platform::KeyedArchiver& archiver) const override {
        archiver.encodeString(QStringLiteral("id"), identifier);
        archiver.encodeString(QStringLiteral("title"), title);
        archiver.encodeString(QStringLiteral("contentRaw"), content);
        archiver.encodeInteger(QStringLiteral("contentMIME"), kind);
        archiver.encodeArray(QStringLiteral("links"), links);
    }
    // A field missing or of the wrong type becomes empty or 0 through valueOr instead of failing
    // the record, and links accepts only NSDictionary entries.
    static std::shared_ptr<platform::KeyedArchivable> decode(platform::KeyedUnarchiver& unarchiver) {
        auto record = std::make_shared<Record>();
        record->identifier = unarchiver.decodeString(QStringLiteral("id")).valueOr({});
        record->title = unarchiver.decodeString(QStringLiteral("title")).valueOr({});
        record->content = unarchiver.decodeString(QStringLiteral("contentRaw")).valueOr({});
        record->kind = unarchiver.decodeInteger(QStringLiteral("contentMIME")).valueOr(0);
        record->links =
            unarchiver.decodeArray(QStringLiteral("links"), {QStringLiteral("NSDictionary")}).valueOr({});
        return record;
    }
};

platform::ArchiveValue makeRecords(int count) {
    platform::ArchiveArray records;
    for (int i = 0; i < count; ++i) {
        auto record = std::make_shared<Record>();
        // Fields vary with i so no two records match: i = 7 gives the identifier "urn:article:7".
        record->identifier = QStringLiteral("urn:article:%1").arg(i);
        record->title = QStringLiteral("Article number %1 of the benchmark").arg(i);
        // The paragraph repeated 20 times makes the body the largest field of each record.
        record->content = QStringLiteral("<p>Body of article %1.</p>").arg(i).repeated(20);
        record->kind = i % 2;
        // Each record holds one link dictionary with a string and an integer under two keys.
        record->links = {platform::ArchiveValue::dictionary(
            {{QStringLiteral("linkURL"),
              platform::ArchiveValue::string(QStringLiteral("https://example.org/%1").arg(i))},
             {QStringLiteral("linkRelation"), platform::ArchiveValue::integer(0)}})};
        records.push_back(platform::ArchiveValue::object(record));
    }
    return platform::ArchiveValue::array(std::move(records));
}

void archiveWrite(benchmark::State& state) {
    const platform::ArchiveValue records = makeRecords(int(state.range(0)));
    qsizetype bytes = 0;
    for (auto _ : state) {
        auto written = platform::KeyedArchiver::archive(records);
        // Only the last archive's size is kept, which every iteration should match, and it becomes
        // the bytes counter.
        bytes = written.value().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
    // The iteration-invariant rate multiplies the record count by the iterations and divides by
    // elapsed time; kInvert turns it into time per record. For example, 1000 records archived in
    // 10 ms report 10 µs per record.
    state.counters["per_record"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void archiveRead(benchmark::State& state) {
    // The archive is written once outside the loop, so only unarchiving is timed.
    const QByteArray bytes = platform::KeyedArchiver::archive(makeRecords(int(state.range(0)))).value();
    platform::KeyedArchiveClasses classes;
    // Registering decode under recordClass lets the unarchiver build Record objects. The list
    // passed to unarchive names that class and NSArray, the array of objects makeRecords builds.
    classes.add(recordClass, {}, &Record::decode);
    for (auto _ : state) {
        auto read =
            platform::KeyedUnarchiver::unarchive(bytes, classes, {recordClass, QStringLiteral("NSArray")});
        // Passing ok() to DoNotOptimize keeps the unarchive from being dropped. A failed read is
        // not reported.
        benchmark::DoNotOptimize(read.ok());
    }
    state.counters["per_record"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

// Each record count registers as its own benchmark, reported in milliseconds.
BENCHMARK(archiveWrite)
    ->Name("archive/write/records")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(archiveRead)
    ->Name("archive/read/records")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);
