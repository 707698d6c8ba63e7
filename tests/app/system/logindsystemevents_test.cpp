/*
 * Tests LogindSystemEvents against python3-dbusmock's logind template, which runs as a separate
 * process on a private bus. MockLogind starts the mock, waits for the login1 name to appear, adds
 * one session and gives the manager a GetSessionByPID method that returns that session. It sets
 * isRunning only when every step succeeds, and the test skips otherwise. The test then drives the
 * mock through its control interface with sleep signals and session property changes. It checks
 * the order of the signals LogindSystemEvents emits, and that none arrive after stop().
 */
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include "app/system/logindsystemevents.h"
#include "support/eventloop.h"
#include "support/privatebus.h"

namespace {

// dbusmock's control interface; call() sends every request through it rather than through logind's
// own interfaces.
constexpr const char* mockInterface = "org.freedesktop.DBus.Mock";
constexpr const char* systemPython = "/usr/bin/python3";

// python3-dbusmock's logind on a bus of its own, with the one method its template
// lacks: GetSessionByPID answers with the session it added.
class MockLogind {
  public:
    // m_bus is connected in the initializer list, so call() has a connection even when a check
    // below fails. Each early return leaves isRunning false.
    explicit MockLogind(testsupport::PrivateBus& bus) : m_bus(bus.connect()) {
        if (!QFileInfo::exists(systemPython) || !bus.isRunning())
            return;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With --session, the mock registers on whatever bus this variable names, which here is
        // the private bus.
        environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        m_process.setProcessEnvironment(environment);
        m_process.start(systemPython, {"-m", "dbusmock", "--session", "--template", "logind"});
        if (!m_process.waitForStarted())
            return;
        QDBusConnectionInterface* interface = m_bus.interface();
        // The name is registered some time after the process starts, so it is polled. A timeout
        // gives up quietly.
        if (!testsupport::waitUntil(
                [&] { return interface->isServiceRegistered("org.freedesktop.login1").value(); }))
            return;
        // Adds the session the test will watch. The template answers with the session's path as
        // text, not as an object path.
        QDBusMessage added =
            call(LogindSystemEvents::managerPath, "AddSession", {"c1", "seat0", 1000u, "user", true});
        if (added.type() != QDBusMessage::ReplyMessage)
            return;
        sessionPath = added.arguments().value(0).toString(); // the template answers with text
        if (sessionPath.isEmpty())
            return;
        // The added method's body is Python source that dbusmock runs. Setting ret makes every
        // call reply with the session path. The method takes "u" and returns "o".
        const QString code = QStringLiteral("ret = '%1'").arg(sessionPath);
        isRunning = call(LogindSystemEvents::managerPath, "AddMethod",
                         {LogindSystemEvents::managerInterface, "GetSessionByPID", "u", "o", code})
                        .type() == QDBusMessage::ReplyMessage;
    }
    // Waiting for the mock to exit means it is gone before the test's PrivateBus, which was
    // declared first, is destroyed.
    ~MockLogind() {
        m_process.terminate();
        m_process.waitForFinished();
    }

    // Blocks until the reply comes. A failure comes back as an error message, which the
    // constructor detects through type().
    QDBusMessage call(const QString& path, const QString& method, const QVariantList& arguments) {
        QDBusMessage message =
            QDBusMessage::createMethodCall("org.freedesktop.login1", path, mockInterface, method);
        message.setArguments(arguments);
        return m_bus.call(message);
    }
    // Makes the mock emit logind's PrepareForSleep with one boolean: true before sleeping, false
    // on waking.
    void prepareForSleep(bool sleeping) {
        call(LogindSystemEvents::managerPath, "EmitSignal",
             {LogindSystemEvents::managerInterface, "PrepareForSleep", "b", QVariantList{sleeping}});
    }
    // Changes the session object's properties; dbusmock announces the change on the bus.
    void updateSession(const QVariantMap& properties) {
        call(sessionPath, "UpdateProperties", {LogindSystemEvents::sessionInterface, properties});
    }

    // True only when the constructor reached its last step and AddMethod was answered.
    bool isRunning = false;
    QString sessionPath;

    QDBusConnection m_bus;

  private:
    QProcess m_process;
};

} // namespace

TEST(LogindSystemEvents, SleepWakeLockAndSessionSwitchFromLogind) {
    testsupport::PrivateBus bus;
    MockLogind logind(bus);
    if (!logind.isRunning)
        GTEST_SKIP() << "python3-dbusmock is not installed (scripts/install-deps.sh installs it)";
    // The object under test gets its own connection, separate from the one the mock is driven
    // through.
    LogindSystemEvents events(bus.connect());
    QStringList seen;
    QObject::connect(&events, &SystemEvents::willSleep, [&] { seen << "sleep"; });
    QObject::connect(&events, &SystemEvents::didWake, [&] { seen << "wake"; });
    QObject::connect(&events, &SystemEvents::sessionDidResignActive, [&] { seen << "resign"; });
    QObject::connect(&events, &SystemEvents::sessionDidBecomeActive, [&] { seen << "activate"; });
    events.start();
    // start() finds its session asynchronously. Reaching the mock's path shows that the added
    // GetSessionByPID answered it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.sessionPath() == logind.sessionPath; }));
    // seen is not cleared afterwards, so that first reading must emit nothing for the final
    // comparison to hold.
    testsupport::drainEvents(); // the session's first reading

    logind.prepareForSleep(true);
    logind.prepareForSleep(false);
    logind.updateSession({{"LockedHint", true}});
    logind.updateSession({{"Active", false}}); // locked and switched away: one resign
    // Unlocking while still switched away emits nothing. Only the return to Active gives the
    // single activate.
    logind.updateSession({{"LockedHint", false}});
    logind.updateSession({{"Active", true}});
    const QStringList expected{"sleep", "wake", "resign", "activate"};
    // Waits for four signals, then drains, so that a fifth signal arriving late would still fail
    // the comparison below.
    ASSERT_TRUE(testsupport::waitUntil([&] { return seen.size() >= expected.size(); }));
    testsupport::drainEvents();
    EXPECT_EQ(seen, expected);

    // Stopped: nothing more arrives.
    events.stop();
    // A sleep after stop(). The drain gives it the chance to arrive, and seen must stay as it was.
    logind.prepareForSleep(true);
    testsupport::drainEvents(20);
    EXPECT_EQ(seen, expected);
}
