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
    // Makes what is read in `folder` and gives its path.
    std::function<QString(const QString& folder)> make;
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
// and a pipe in its place does not block the reader. What a look for the file would not
// have found counts as missing.
TEST(LibraryFilesRead, ReadsPlainFilesWholeAndNothingElse) {
    const auto file = [](QByteArray bytes) {
        return [bytes](const QString& folder) {
            writeBytes(folder + "/file", bytes);
            return folder + "/file";
        };
    };
    const ReadCase cases[] = {
        {"text", file("<rss/>"), -1, QByteArray("<rss/>"), false},
        {"empty", file({}), -1, QByteArray(), false},
        {"large", file(largeBytes()), -1, largeBytes(), false},
        {"at the limit", file("1234"), 4, QByteArray("1234"), false},
        {"over the limit", file("12345"), 4, std::nullopt, false},
        {"missing", [](const QString& folder) { return folder + "/file"; }, -1, std::nullopt, true},
        {"below a file",
         [](const QString& folder) {
             writeBytes(folder + "/plain", "x");
             return folder + "/plain/file";
         },
         -1, std::nullopt, true},
        {"a folder",
         [](const QString& folder) {
             QDir().mkpath(folder + "/file");
             return folder + "/file";
         },
         -1, std::nullopt, false},
        {"a pipe",
         [](const QString& folder) {
             EXPECT_EQ(::mkfifo(QFile::encodeName(folder + "/file").constData(), 0600), 0);
             return folder + "/file";
         },
         -1, std::nullopt, false},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryLibrary library;
        const QString path = c.make(library.folder);
        const libraryfiles::ReadResult read = libraryfiles::readWholeFile(path, c.maxBytes);
        EXPECT_EQ(read.bytes, c.bytes);
        EXPECT_EQ(read.isMissing, c.isMissing);
        EXPECT_EQ(read.error.isEmpty(), c.bytes.has_value());
        if (c.bytes) {
            EXPECT_EQ(read.modifiedMs, QFileInfo(path).lastModified().toMSecsSinceEpoch());
        }
    }
    EXPECT_EQ(libraryfiles::readWholeFile(QDir::tempPath() + "/no such file").error,
              "No such file or directory");
}

// A file larger than its size says (the system's own files say nothing) is read to its
// end, and still not past the limit.
TEST(LibraryFilesRead, AFileLargerThanItsSizeSaysIsReadToItsEnd) {
    const QString status = QStringLiteral("/proc/self/status");
    ASSERT_EQ(QFileInfo(status).size(), 0);
    const libraryfiles::ReadResult whole = libraryfiles::readWholeFile(status);
    ASSERT_TRUE(whole.bytes);
    EXPECT_TRUE(whole.bytes->startsWith("Name:"));
    EXPECT_TRUE(whole.bytes->endsWith('\n'));
    EXPECT_GT(whole.bytes->size(), 100);
    EXPECT_FALSE(libraryfiles::readWholeFile(status, 8).bytes);
}

} // namespace
