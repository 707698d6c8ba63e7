#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/autostartentry.h"
#include "support/eventloop.h"

TEST(AutostartEntry, ExecArgumentFollowsTheQuotingAndStringRules) {
    const struct Row {
        const char* name;
        QString path;
        QString exec;
    } rows[] = {
        {"plain", "/usr/libexec/Newsdrop/NWDPLauncher", R"("/usr/libexec/Newsdrop/NWDPLauncher")"},
        {"space", "/home/a b/NWDPLauncher", R"("/home/a b/NWDPLauncher")"},
        // Quote, backtick, dollar and backslash get the quoting escape; the string rule then
        // doubles every backslash, so a literal backslash takes four.
        {"quoting escapes", R"(/x/"q"`c`$HOME\y)", R"("/x/\\"q\\"\\`c\\`\\$HOME\\\\y")"},
        {"field code", "/x/100%u", R"("/x/100%%u")"},
        {"control characters", "/x/a\tb\nc", R"("/x/a\tb\nc")"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(platform::desktopEntryExecArgument(row.path), row.exec);
    }
}

TEST(AutostartEntry, DesktopRunsTheProgramAtItsOddPath) {
    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty())
        GTEST_SKIP() << "gio is not installed";
    QTemporaryDir root;
    // GLib's own reading of the entry runs the program named with the special characters.
    // ('%' is left out: GLib looks for the program before it undoes the doubled '%'.)
    const QString folder = root.filePath(R"(we ird "q" `c` $HOME \x ;&|)");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + "/launcher";
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\ntouch \"$0.ran\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const platform::AutostartEntry entry(root.filePath("config"), "org.newsdrop.Newsdrop.Launcher");
    ASSERT_TRUE(entry.enable("Newsdrop", program));
    QProcess launch;
    launch.start(gio, {"launch", entry.filePath()});
    ASSERT_TRUE(launch.waitForFinished(30000));
    EXPECT_TRUE(testsupport::waitUntil([&] { return QFile::exists(program + ".ran"); }))
        << launch.readAllStandardError().toStdString();
}

TEST(AutostartEntry, EnableWritesAndDisableRemoves) {
    QTemporaryDir root;
    const platform::AutostartEntry entry(root.filePath("config"), "org.newsdrop.Newsdrop.Launcher");
    EXPECT_EQ(entry.filePath(), root.filePath("config/autostart/org.newsdrop.Newsdrop.Launcher.desktop"));
    EXPECT_FALSE(entry.execLine());

    ASSERT_TRUE(entry.enable("Newsdrop", "/opt/nd/libexec/Newsdrop/NWDPLauncher"));
    EXPECT_EQ(entry.execLine(), QString(R"(Exec="/opt/nd/libexec/Newsdrop/NWDPLauncher")"));
    // Turning it on again replaces the entry.
    ASSERT_TRUE(entry.enable("Newsdrop", "/usr/libexec/Newsdrop/NWDPLauncher"));
    EXPECT_EQ(entry.execLine(), QString(R"(Exec="/usr/libexec/Newsdrop/NWDPLauncher")"));

    EXPECT_TRUE(entry.disable());
    EXPECT_FALSE(QFile::exists(entry.filePath()));
    EXPECT_TRUE(entry.disable()); // nothing to remove is no failure
}

TEST(AutostartEntry, UnwritableFolderFails) {
    QTemporaryDir root;
    const platform::AutostartEntry entry(root.filePath("config"), "org.newsdrop.Newsdrop.Launcher");
    // A file where the folder should be stops every user, the superuser too.
    QDir().mkpath(root.filePath("config"));
    QFile blocker(root.filePath("config/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    EXPECT_FALSE(entry.enable("Newsdrop", "/usr/libexec/Newsdrop/NWDPLauncher", &error));
    EXPECT_FALSE(error.isEmpty());
    blocker.remove();

    if (geteuid() == 0)
        return; // permissions do not stop the superuser
    ASSERT_TRUE(QDir().mkpath(root.filePath("config/autostart")));
    ASSERT_TRUE(entry.enable("Newsdrop", "/usr/libexec/Newsdrop/NWDPLauncher"));
    QFile::setPermissions(root.filePath("config/autostart"), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(entry.enable("Newsdrop", "/other/NWDPLauncher"));
    EXPECT_FALSE(entry.disable());
    EXPECT_TRUE(QFile::exists(entry.filePath()));
    QFile::setPermissions(root.filePath("config/autostart"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
