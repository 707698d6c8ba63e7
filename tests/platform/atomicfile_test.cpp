/*
 * Tests atomic file writing. A failed write must keep the old contents and leave no temporary
 * file. A replacement must keep the old permissions and follow a symbolic link, and errors are
 * reported with the system's message. The batch writer runs under a lowered descriptor limit and
 * must return one status per file, in order. The last test pins down which names count as leftover
 * temporary files.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "platform/atomicfile.h"
#include "support/filesizelimit.h"

namespace {

// Returns "<missing>" for an unreadable file, so a missing file compares unequal to any expected
// contents.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(AtomicFile, FailedWriteKeepsTheOldFileAndReportsTheSystemError) {
    // Sizes below and above the 16 KiB a buffered writer keeps before its first write.
    for (const qsizetype size : {qsizetype(3000), qsizetype(200'000)}) {
        SCOPED_TRACE(size);
        QTemporaryDir folder;
        const QString path = folder.filePath("file");
        ASSERT_TRUE(platform::writeFileAtomically(path, "old contents").ok());
        const QByteArray bytes(size, 'n');
        // Runs the write under a 1024-byte file size limit, so both sizes fail. The lambda returns
        // 1 for success, 0 for a failure with "File too large" and 2 for any other error.
        const int result = testsupport::runWithFileSizeLimit(1024, [&] {
            const auto written = platform::writeFileAtomically(path, bytes);
            return written ? 1 : written.error() == QLatin1String("File too large") ? 0 : 2;
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(contents(path), "old contents");
        // Only the original file remains: the failed write left no temporary file, hidden ones
        // included.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"file"});
    }
}

TEST(AtomicFile, ReplacesTheFileAndKeepsItsPermissions) {
    QTemporaryDir folder;
    const QString path = folder.filePath("file");
    ASSERT_TRUE(platform::writeFileAtomically(path, "first").ok());
    // Mode 0640 differs from the default, so the later check shows the replacement carried it
    // over.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_TRUE(platform::writeFileAtomically(path, QByteArray(100'000, 'x')).ok());
    EXPECT_EQ(contents(path), QByteArray(100'000, 'x'));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"file"});
}

TEST(AtomicFile, ALinkStaysALinkToTheNewContents) {
    QTemporaryDir folder;
    QDir(folder.path()).mkdir("elsewhere");
    const QString real = folder.filePath("elsewhere/file");
    ASSERT_TRUE(platform::writeFileAtomically(real, "old").ok());
    ASSERT_TRUE(QFile::link(real, folder.filePath("link")));
    // Writes through the link. The link must stay a link, and its target must get the new bytes.
    ASSERT_TRUE(platform::writeFileAtomically(folder.filePath("link"), "new").ok());
    EXPECT_TRUE(QFileInfo(folder.filePath("link")).isSymLink());
    EXPECT_EQ(contents(real), "new");
}

TEST(AtomicFile, MissingFolderIsReported) {
    QTemporaryDir folder;
    const auto written = platform::writeFileAtomically(folder.filePath("none/file"), "x");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "No such file or directory");
}

TEST(AtomicFile, ABatchWritesEveryFileAndReportsEachFailureAlone) {
    QTemporaryDir folder;
    const QString kept = folder.filePath("kept");
    ASSERT_TRUE(platform::writeFileAtomically(kept, "old").ok());
    std::vector<platform::FileWrite> files;
    for (int i = 0; i < 300; ++i)
        files.push_back({folder.filePath(QString("file%1").arg(i)), QByteArray::number(i)});
    // Three entries follow the 300: one in a missing folder, one replacing an existing file and
    // one with an empty path. Each fails or succeeds on its own.
    files.push_back({folder.filePath("none/file"), "x"});
    files.push_back({kept, "new"});
    files.push_back({QString(), "x"});
    // More files than the descriptor limit allows open at once.
    rlimit descriptors{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &descriptors), 0);
    // 128 descriptors is fewer than the 303 files, so the batch must not keep every file open at
    // once.
    const rlimit lowered{128, descriptors.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    const std::vector<platform::Status> results = platform::writeFilesAtomically(files);
    ::setrlimit(RLIMIT_NOFILE, &descriptors);
    ASSERT_EQ(results.size(), files.size());
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(results[size_t(i)].ok()) << i;
        ASSERT_EQ(contents(files[size_t(i)].path), QByteArray::number(i));
    }
    ASSERT_FALSE(results[300]);
    EXPECT_EQ(results[300].error(), "No such file or directory");
    EXPECT_TRUE(results[301].ok());
    EXPECT_EQ(contents(kept), "new");
    EXPECT_FALSE(results[302]);
    // Only the 300 new files plus "kept" remain; nothing from the failures, and no temporary file,
    // stays.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 301);
}

TEST(AtomicFile, LeftoverNamesFollowTheTemporaryPattern) {
    const QString base = "0F0E0D0C-0B0A-4908-8706-050403020100";
    struct Row {
        QString name;
        bool leftover;
    };
    // Only the base, a dot and exactly six letters or digits count as a leftover. Five or seven
    // characters, a hyphen, or a missing dot do not.
    for (const Row& row :
         {Row{base + ".aB3xYz", true}, Row{base, false}, Row{base + ".aB3xY", false},
          Row{base + ".aB3xYz1", false}, Row{base + ".aB-xYz", false}, Row{base + "xaB3xYz", false}}) {
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_EQ(platform::isAtomicWriteLeftover(row.name, base), row.leftover);
    }
}

} // namespace
