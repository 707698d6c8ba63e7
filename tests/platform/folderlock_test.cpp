#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/folderlock.h"

using platform::FolderLock;

TEST(FolderLock, OneHolderAtATimeAndTheOthersLearnWhoItIs) {
    QTemporaryDir root;
    const QString folder = root.filePath("library/Newsdrop");
    {
        const FolderLock first = FolderLock::take(folder, "Newsdrop");
        ASSERT_EQ(first.state(), FolderLock::State::held) << first.error().toStdString();
        EXPECT_TRUE(QDir(folder).exists());
        // flock() locks belong to the open file, so a second open in this process is
        // refused as another process would be.
        const FolderLock second = FolderLock::take(folder, "newsdrop-library");
        EXPECT_EQ(second.state(), FolderLock::State::heldByOther);
        EXPECT_EQ(
            second.holder(),
            QStringLiteral("Newsdrop, process %1 on %2").arg(::getpid()).arg(QSysInfo::machineHostName()));
    }
    // Released with its holder; the file stays for the next one.
    const FolderLock again = FolderLock::take(folder, "newsdrop-library");
    EXPECT_EQ(again.state(), FolderLock::State::held);
    EXPECT_TRUE(FolderLock::take(folder, "y").holder().startsWith("newsdrop-library, process "));

    // A holder that wrote nothing is still a holder.
    QFile lockFile(folder + "/.newsdrop-lock");
    ASSERT_TRUE(lockFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    lockFile.close();
    EXPECT_EQ(FolderLock::take(folder, "z").holder(), "another program");
}

TEST(FolderLock, AFolderThatCannotBeMadeIsUnavailable) {
    QTemporaryDir root;
    QFile blocker(root.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    const FolderLock lock = FolderLock::take(root.filePath("file/Newsdrop"), "Newsdrop");
    EXPECT_EQ(lock.state(), FolderLock::State::unavailable);
    EXPECT_FALSE(lock.error().isEmpty());
}
