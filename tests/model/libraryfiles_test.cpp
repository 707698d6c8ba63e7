#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <functional>
#include <optional>

#include "librarytesthelpers.h"
#include "model/libraryfiles.h"

namespace {

struct ReadCase {
    const char* name;
    // Makes what is at the path.
    std::function<void(const QString& path)> make;
    qint64 maxBytes;
    std::optional<QByteArray> bytes;
    bool isMissing;
};

QByteArray largeBytes() {
    QByteArray bytes(1024 * 1024 + 7, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 31);
    return bytes;
}

// The whole file in one piece, whatever its size; nothing from anything but a plain file,
// and a pipe in its place does not block the reader.
TEST(LibraryFilesRead, ReadsPlainFilesWholeAndNothingElse) {
    const auto writing = [](QByteArray bytes) {
        return [bytes](const QString& path) { writeBytes(path, bytes); };
    };
    const ReadCase cases[] = {
        {"text", writing("<rss/>"), -1, QByteArray("<rss/>"), false},
        {"empty", writing({}), -1, QByteArray(), false},
        {"large", writing(largeBytes()), -1, largeBytes(), false},
        {"at the limit", writing("1234"), 4, QByteArray("1234"), false},
        {"over the limit", writing("12345"), 4, std::nullopt, false},
        {"missing", [](const QString&) {}, -1, std::nullopt, true},
        {"a folder", [](const QString& path) { QDir().mkpath(path); }, -1, std::nullopt, false},
        {"a pipe",
         [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }, -1,
         std::nullopt, false},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryLibrary folder;
        const QString path = folder.path("file");
        c.make(path);
        const libraryfiles::ReadResult read = libraryfiles::readWholeFile(path, c.maxBytes);
        EXPECT_EQ(read.bytes, c.bytes);
        EXPECT_EQ(read.isMissing, c.isMissing);
        EXPECT_EQ(read.error.isEmpty(), c.bytes.has_value());
        if (c.isMissing) {
            EXPECT_EQ(read.error, "No such file or directory");
        }
        if (c.bytes) {
            EXPECT_EQ(read.modifiedMs, QFileInfo(path).lastModified().toMSecsSinceEpoch());
        }
    }
}

} // namespace
