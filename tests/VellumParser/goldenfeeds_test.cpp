#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "feeddump.h"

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
    const QDir folder(QStringLiteral(NEWSDROP_TEST_DATA_DIR "/VellumParser/golden"));
    const QStringList expectedFiles =
        folder.entryList({QStringLiteral("*.expected")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(expectedFiles.isEmpty());
    for (const QString& expectedName : expectedFiles) {
        const QString inputName = expectedName.chopped(QStringLiteral(".expected").size());
        SCOPED_TRACE(inputName.toStdString());
        const QByteArray input = readAll(folder.filePath(inputName));
        ASSERT_FALSE(input.isEmpty());
        const QDateTime parseMoment = QDateTime::currentDateTimeUtc();
        const auto outcome = feeddump::parseText(decodeFeedBytes(input));
        ASSERT_FALSE(outcome.error) << outcome.error->toStdString();
        const QByteArray dump =
            feeddump::render(feeddump::dumpFeed(outcome.kind, *outcome.feed, parseMoment));
        EXPECT_EQ(dump.toStdString(), readAll(folder.filePath(expectedName)).toStdString());
    }
}
