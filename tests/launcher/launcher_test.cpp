#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "buildconfig.h"
#include "launcher/mainexecutablepath.h"
#include "platform/busname.h"
#include "platform/programlayout.h"
#include "platform/terminatelauncher.h"
#include "support/eventloop.h"
#include "support/privatebus.h"

TEST(LauncherPaths, MainProgramIsFoundFromTheLauncherLocation) {
    const struct Row {
        const char* name;
        const char* launcher;
        std::optional<QString> main;
    } rows[] = {
        {"installed layout", "/usr/libexec/Newsdrop/NWDPLauncher", "/usr/bin/Newsdrop"},
        {"build tree", "/src/build-dev/libexec/Newsdrop/NWDPLauncher", "/src/build-dev/bin/Newsdrop"},
        // Three components go whatever they are called, as for a launcher inside a bundle.
        {"bundle path", "/A/Main.app/Contents/Library/LoginItems/L.app", "/A/Main.app/Contents/bin/Newsdrop"},
        {"exactly three below the root", "/a/b/c", "/bin/Newsdrop"},
        // Too short, or relative: nothing rather than a path resolved against the working folder.
        {"too short", "/a/b", std::nullopt},
        {"relative", "libexec/Newsdrop/NWDPLauncher", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(launcher::mainExecutablePath(row.launcher), row.main);
    }
    // The main program finds the launcher for its login entry by the same layout.
    EXPECT_EQ(platform::siblingProgramPath("/opt/nd/bin/Newsdrop", buildconfig::mainRelativePath,
                                           buildconfig::launcherRelativePath),
              QString("/opt/nd/libexec/Newsdrop/NWDPLauncher"));
}

namespace {

// A prefix holding copies of the launcher and of a fake main program in the
// installed layout, run against a private session bus.
class LauncherPrefix {
  public:
    explicit LauncherPrefix(bool withMainProgram = true) {
        QDir().mkpath(m_prefix.filePath("libexec/Newsdrop"));
        QFile::copy(NEWSDROP_LAUNCHER_EXECUTABLE, launcherPath());
        if (withMainProgram) {
            QDir().mkpath(m_prefix.filePath("bin"));
            QFile::copy(NEWSDROP_FAKE_MAIN_EXECUTABLE, m_prefix.filePath("bin/Newsdrop"));
        }
    }

    [[nodiscard]] QString launcherPath() const {
        return m_prefix.filePath(buildconfig::launcherRelativePath);
    }

    // Starts a launcher; `fakeMainId` is the id the fake main program signals with.
    std::unique_ptr<QProcess> start(const QString& busAddress,
                                    const QString& fakeMainId = buildconfig::appId) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
        environment.insert("NEWSDROP_FAKE_MAIN_LOG", logPath());
        environment.insert("NEWSDROP_FAKE_MAIN_ID", fakeMainId);
        process->setProcessEnvironment(environment);
        process->start(launcherPath(), {});
        process->waitForStarted(10000);
        return process;
    }

    [[nodiscard]] int mainStarts() const { return logCount("started\n"); }
    // How many fake main programs have sent their signal (or chosen to send none).
    [[nodiscard]] int mainSignals() const { return logCount("signalled\n"); }

  private:
    [[nodiscard]] int logCount(const char* line) const {
        QFile log(logPath());
        return log.open(QIODevice::ReadOnly) ? int(log.readAll().count(line)) : 0;
    }
    [[nodiscard]] QString logPath() const { return m_prefix.filePath("main.log"); }

    QTemporaryDir m_prefix;
};

bool exitsWith(QProcess& process, int code) {
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == code;
}

// Whether the process is still running after the bus has handed it everything sent
// so far (its own reply to a ping comes after them) and a moment to act on it.
bool keepsRunning(QProcess& process, QDBusConnection& bus, const QString& busName) {
    bus.call(QDBusMessage::createMethodCall(busName, "/", "org.freedesktop.DBus.Peer", "Ping"));
    return !process.waitForFinished(500);
}

} // namespace

TEST(Launcher, StartsTheMainProgramUnlessItRunsAndEndsWhenItSignals) {
    const struct Row {
        const char* name;
        bool isMainRunning;
        int mainStarts;
    } rows[] = {
        // Nothing started, nothing awaited.
        {"main program already on the bus", true, 0},
        // The fake main program sends the signal as the main program does after launching.
        {"main program not running", false, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::PrivateBus bus;
        ASSERT_TRUE(bus.isRunning());
        QDBusConnection mainProgram = bus.connect();
        if (row.isMainRunning) {
            ASSERT_TRUE(platform::claimBusName(buildconfig::appId, mainProgram));
        }
        LauncherPrefix prefix;

        auto launcher = prefix.start(bus.address());
        EXPECT_TRUE(exitsWith(*launcher, 0));
        EXPECT_EQ(prefix.mainStarts(), row.mainStarts);
    }
}

TEST(Launcher, SignalForAnotherProgramLeavesItRunning) {
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection test = bus.connect();
    LauncherPrefix prefix;

    auto launcher = prefix.start(bus.address(), "org.example.OtherReader");
    ASSERT_TRUE(testsupport::waitUntil([&] { return prefix.mainSignals() == 1; }));
    const QString launcherOwner = test.interface()->serviceOwner(buildconfig::launcherId);
    EXPECT_TRUE(keepsRunning(*launcher, test, launcherOwner));

    EXPECT_TRUE(platform::terminateLauncherIfRunning(buildconfig::launcherId, buildconfig::appId, test));
    EXPECT_TRUE(exitsWith(*launcher, 0));
}

TEST(Launcher, OneSignalEndsTwoLaunchers) {
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection test = bus.connect();
    LauncherPrefix prefix;

    // Their main programs signal nothing; the second launcher cannot own the name.
    auto first = prefix.start(bus.address(), "-");
    auto second = prefix.start(bus.address(), "-");
    ASSERT_TRUE(testsupport::waitUntil([&] { return prefix.mainSignals() == 2; }));

    EXPECT_TRUE(platform::terminateLauncherIfRunning(buildconfig::launcherId, buildconfig::appId, test));
    EXPECT_TRUE(exitsWith(*first, 0));
    EXPECT_TRUE(exitsWith(*second, 0));
}

TEST(Launcher, FailuresPrintOneLineAndExitNonZero) {
    const struct Row {
        const char* name;
        bool hasBus;
        bool hasMainProgram;
        const char* line;
    } rows[] = {
        {"no session bus", false, true, "NWDPLauncher: no session bus"},
        {"no main program", true, false, "NWDPLauncher: cannot start "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::PrivateBus bus;
        ASSERT_TRUE(bus.isRunning());
        LauncherPrefix prefix(row.hasMainProgram);
        QTemporaryDir nowhere;
        auto launcher = prefix.start(row.hasBus ? bus.address() : "unix:path=" + nowhere.filePath("none"));
        EXPECT_TRUE(exitsWith(*launcher, 1));
        const QStringList lines =
            QString::fromUtf8(launcher->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines.front().startsWith(row.line)) << lines.front().toStdString();
        EXPECT_EQ(prefix.mainStarts(), 0);
    }
}
