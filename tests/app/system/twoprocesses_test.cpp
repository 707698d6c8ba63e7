/*
 * Runs the built program as separate processes against a temporary home and private D-Bus buses.
 * ProgramHome writes a preferences file and points HOME, the XDG folders, the Qt platform and the
 * session bus into that home, so every process it starts shares one library folder. The first test
 * starts a second copy on the same bus with a feed address: the copy hands the address to the
 * running program and exits 0, and the running program fetches the feed and has saved it when
 * terminated. The second test starts a copy on another bus, where no hand-over is possible; it
 * finds the library in use, prints who holds it and exits 1.
 */
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "buildconfig.h"
#include "support/eventloop.h"
#include "support/httptestserver.h"
#include "support/privatebus.h"

namespace {

// The built program in a home of its own, past its first run, on a bus of its own.
class ProgramHome {
  public:
    explicit ProgramHome(const QString& busAddress) {
        // The folder must exist before the preferences file can be opened for writing.
        QDir(m_home.path()).mkpath("config/Newsdrop");
        QFile preferences(m_home.filePath("config/Newsdrop/Newsdrop.conf"));
        preferences.open(QIODevice::WriteOnly);
        // Written before any start, so every process started from this home reads the same
        // settings.
        preferences.write("[General]\nisFrstLaunch=false\nhideFBOnStartup=true\nhideInDock=true\n");
        // Every path the program resolves points inside the temporary home. XDG_CONFIG_HOME
        // matches the folder written above, and XDG_DATA_HOME holds the library.
        m_environment.insert("HOME", m_home.path());
        m_environment.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
        m_environment.insert("XDG_DATA_HOME", m_home.filePath("data"));
        // Lets the program run without a display.
        m_environment.insert("QT_QPA_PLATFORM", "offscreen");
        m_environment.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
    }
    // On the home's bus, or on `otherBus` (another login of the same user).
    std::unique_ptr<QProcess> start(const QStringList& arguments, const QString& otherBus = {}) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = m_environment;
        // Only the bus changes. The home, and so the library folder, stays the same.
        if (!otherBus.isEmpty())
            environment.insert("DBUS_SESSION_BUS_ADDRESS", otherBus);
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(m_home.path());
        // The start is asynchronous; callers poll the process state.
        process->start(NEWSDROP_BINARY, arguments);
        return process;
    }

    [[nodiscard]] QString libraryFile() const { return m_home.filePath("data/Newsdrop/Feeds.newsdrop"); }

  private:
    QTemporaryDir m_home;
    // Begins from the test's own environment, so everything except the overridden variables
    // carries over.
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
};

// Also true before the process has started or when the start failed.
bool hasEnded(const QProcess& process) {
    return process.state() == QProcess::NotRunning;
}

} // namespace

TEST(TwoProcesses, ASecondStartSubscribesInTheRunningProgramAndEndsAtOnce) {
    const QString appId = QString::fromUtf8(buildconfig::appId);
    testsupport::PrivateBus privateBus;
    ASSERT_TRUE(privateBus.isRunning());
    QDBusConnection connection = privateBus.connect();
    QDBusConnectionInterface* bus = connection.interface();
    testsupport::HttpTestServer server;
    server.setRoute("/feed.xml", testsupport::HttpResponseScript::ok(
                                     "<rss version=\"2.0\"><channel><title>T</title></channel></rss>"));
    ProgramHome home(privateBus.address());

    auto first = home.start({});
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return bus->isServiceRegistered(appId).value() || hasEnded(*first); }));
    ASSERT_FALSE(hasEnded(*first)) << first->readAllStandardOutput().toStdString();

    const QString address = server.url("/feed.xml").toString().replace("http://", "feed://");
    auto second = home.start({address});
    ASSERT_TRUE(testsupport::waitUntil([&] { return hasEnded(*second); }));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    // The running program subscribed and fetched the feed.
    EXPECT_TRUE(testsupport::waitUntil([&] { return server.hitCount("/feed.xml") >= 1; }));

    // terminate() asks the program to quit. A normal exit with code 0 shows it handles the request
    // itself.
    first->terminate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return hasEnded(*first); }));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_FALSE(bus->isServiceRegistered(appId).value());
    // The program ends without taking its library apart: what it saved is all there is.
    QFile library(home.libraryFile());
    ASSERT_TRUE(library.open(QIODevice::ReadOnly));
    EXPECT_TRUE(library.readAll().contains(server.url("/feed.xml").toString().toUtf8()));
}

TEST(TwoProcesses, AStartOnAnotherBusLeavesALibraryInUseAlone) {
    const QString appId = QString::fromUtf8(buildconfig::appId);
    // Two buses stand for two logins of the same user sharing one home.
    testsupport::PrivateBus firstBus;
    testsupport::PrivateBus secondBus;
    ASSERT_TRUE(firstBus.isRunning() && secondBus.isRunning());
    QDBusConnection connection = firstBus.connect();
    ProgramHome home(firstBus.address());

    auto first = home.start({});
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return connection.interface()->isServiceRegistered(appId).value() || hasEnded(*first); }));
    ASSERT_FALSE(hasEnded(*first)) << first->readAllStandardOutput().toStdString();

    // Its own bus has no Newsdrop to hand over to, so only the library tells.
    auto second = home.start({}, secondBus.address());
    ASSERT_TRUE(testsupport::waitUntil([&] { return hasEnded(*second); }));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    // Exit code 1 marks a refused start, as opposed to the 0 of a hand-over.
    EXPECT_EQ(second->exitCode(), 1);
    const QString printed = QString::fromUtf8(second->readAllStandardOutput());
    // The message must name the first process by its process id.
    EXPECT_TRUE(
        printed.contains(QStringLiteral("Newsdrop did not start: its library folder ")) &&
        printed.contains(QStringLiteral(" is in use by Newsdrop, process %1 on ").arg(first->processId())))
        << printed.toStdString();
    // A refused start never takes the application name on its own bus.
    EXPECT_FALSE(secondBus.connect().interface()->isServiceRegistered(appId).value());

    first->terminate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return hasEnded(*first); }));
    EXPECT_EQ(first->exitCode(), 0);
}
