/*
 * Starts the real program binary as a child process on a private D-Bus session bus to check its
 * single-instance behaviour. ProgramRun gives each run a temporary home, with the XDG config, data
 * and cache folders below it and a settings file written in advance, and starts the executable on
 * the offscreen platform. One test claims the application's bus name first, so the started program
 * must exit normally with a message before it makes its library folder. The other test leaves the
 * name free and checks that the program claims it, makes that folder and keeps running.
 */
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "buildconfig.h"
#include "platform/busname.h"
#include "support/eventloop.h"
#include "support/privatebus.h"

namespace {

// The program itself, started on a private bus with folders of its own and the
// first-run steps already done, so it loads an empty library and fetches nothing.
class ProgramRun {
  public:
    explicit ProgramRun(const QString& busAddress) {
        // The settings file is written under the folder that XDG_CONFIG_HOME points to below,
        // which is where the program reads its settings at start.
        QDir().mkpath(m_home.filePath("config/Newsdrop"));
        QFile defaults(m_home.filePath("config/Newsdrop/Newsdrop.conf"));
        if (defaults.open(QIODevice::WriteOnly))
            defaults.write("[General]\naddedDefaultFeed=true\naskedSetAsDefaultFeedReader=true\n"
                           "isFrstLaunch=false\n");
        defaults.close();
        // Starting from the system environment keeps variables such as PATH; only the bus address,
        // the platform, the home folder and the XDG folders are replaced.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
        // The offscreen platform lets the GUI program start without a display.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", m_home.path());
        environment.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
        environment.insert("XDG_DATA_HOME", m_home.filePath("data"));
        environment.insert("XDG_CACHE_HOME", m_home.filePath("cache"));
        process.setProcessEnvironment(environment);
        process.start(NEWSDROP_MAIN_EXECUTABLE, {});
        // The timeouts here and in the tests are in milliseconds.
        process.waitForStarted(10000);
    }

    [[nodiscard]] bool libraryFolderExists() const {
        // The library folder appears under XDG_DATA_HOME only once the program gets as far as
        // preparing its library, so its absence shows that an early exit happened first.
        return QDir(m_home.filePath("data/Newsdrop")).exists();
    }

    QProcess process;

  private:
    QTemporaryDir m_home;
};

} // namespace

TEST(SingleInstance, ALaterStartEndsBeforeLoadingTheLibraryWhileAnotherRuns) {
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection running = bus.connect();
    // Holding the application id on this connection makes the bus report an instance of the
    // program as already running.
    ASSERT_TRUE(platform::claimBusName(buildconfig::appId, running));

    ProgramRun later(bus.address());
    // A second start is not an error: the test expects a normal exit with code 0 and the message
    // on standard output.
    ASSERT_TRUE(later.process.waitForFinished(20000));
    EXPECT_EQ(later.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later.process.exitCode(), 0);
    EXPECT_TRUE(later.process.readAllStandardOutput().contains("Newsdrop is already running."));
    EXPECT_FALSE(later.libraryFolderExists());
}

TEST(SingleInstance, TheOnlyInstanceHoldsTheNameAndRuns) {
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection observer = bus.connect();

    ProgramRun only(bus.address());
    // Polls until the bus lists the name; isServiceRegistered returns a reply, and value()
    // extracts its boolean.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return observer.interface()->isServiceRegistered(buildconfig::appId).value();
    }));
    // Seen from the observer's connection, the name is held by another connection, the program's.
    EXPECT_TRUE(platform::isBusNameHeldElsewhere(buildconfig::appId, observer));
    EXPECT_TRUE(testsupport::waitUntil([&] { return only.libraryFolderExists(); }));
    EXPECT_EQ(only.process.state(), QProcess::Running);
    // terminate asks the program to quit rather than killing it, so it can run its termination
    // steps before the wait.
    only.process.terminate();
    EXPECT_TRUE(only.process.waitForFinished(20000));
}
