#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "feeddump.h"
#include "goldenfeeds.h"

namespace {
QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
} // namespace

// Each document in golden/ is parsed as a fetch would parse it (decoded, recognised,
// read) and must dump exactly as its reviewed .expected file. Regenerate with
// tools/vellum-dump/regenerate-golden.sh.
TEST(GoldenFeeds, DumpsMatchTheReviewedFiles) {
    forEachGoldenFeed([](const QByteArray& input, const QString& expectedPath) {
        ASSERT_FALSE(input.isEmpty());
        const QDateTime parseMoment = QDateTime::currentDateTimeUtc();
        const auto outcome = feeddump::parseText(decodeFeedBytes(input));
        ASSERT_FALSE(outcome.error) << outcome.error->toStdString();
        const QByteArray dump =
            feeddump::render(feeddump::dumpFeed(outcome.kind, *outcome.feed, parseMoment));
        EXPECT_EQ(dump.toStdString(), readAll(expectedPath).toStdString());
    });
}
