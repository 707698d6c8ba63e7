/*
 * Checks that LauncherBadge emits the launcher Update signal on the session bus; each recorded
 * message is decoded into a BadgeUpdate and compared. It also checks that claiming a bus name a
 * second time from another connection fails while the name reads as held. Both tests need a
 * running session bus.
 */
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusConnection>
#include <gtest/gtest.h>

#include "platform/busname.h"
#include "platform/launcherbadge.h"
#include "support/dbussignalrecorder.h"
#include "support/eventloop.h"

namespace {

struct BadgeUpdate {
    QString appUri;
    qint64 count = -1;
    bool isVisible = false;
};

// A message without exactly two arguments yields the defaults (count -1, hidden), so a malformed
// signal fails the comparisons instead of crashing.
BadgeUpdate decode(const QDBusMessage& message) {
    BadgeUpdate update;
    const QVariantList arguments = message.arguments();
    if (arguments.size() != 2)
        return update;
    update.appUri = arguments.at(0).toString();
    // The property dictionary arrives wrapped in a D-Bus argument, which is why it needs
    // qdbus_cast instead of a plain toMap.
    const QVariantMap properties = qdbus_cast<QVariantMap>(arguments.at(1));
    const QVariant count = properties.value("count");
    // The dock reads an int64 ("x"); another integer type is ignored by it.
    if (count.metaType() == QMetaType::fromType<qlonglong>())
        update.count = count.toLongLong();
    update.isVisible = properties.value("count-visible").toBool();
    return update;
}

} // namespace

TEST(LauncherBadge, SendsTheLauncherEntryUpdateForTheDesktopFile) {
    testsupport::DBusSignalRecorder recorder(platform::LauncherBadge::interfaceName, "Update");
    ASSERT_TRUE(recorder.isListening()) << "needs a session bus (run inside dbus-run-session)";

    platform::LauncherBadge badge("org.example.Reader");
    badge.showCount(42);
    badge.showCount(0);
    badge.clear();
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.messages().size() == 3; }));

    struct Row {
        qint64 count;
        bool isVisible;
    } expected[] = {{42, true}, {0, false}, {0, false}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const BadgeUpdate update = decode(recorder.messages()[i]);
        EXPECT_EQ(update.appUri, "application://org.example.Reader.desktop");
        EXPECT_EQ(update.count, expected[i].count);
        EXPECT_EQ(update.isVisible, expected[i].isVisible);
    }
}

TEST(BusName, SecondClaimOfTheSameNameFails) {
    const QString name = "org.example.ReaderTest";
    ASSERT_TRUE(platform::claimBusName(name));
    EXPECT_FALSE(platform::isBusNameHeldElsewhere(name));
    // Another client of the bus (a second instance) cannot take it over, and sees it held.
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "second-instance");
    EXPECT_FALSE(platform::claimBusName(name, other));
    EXPECT_TRUE(platform::isBusNameHeldElsewhere(name, other));
    EXPECT_FALSE(platform::isBusNameHeldElsewhere("org.example.NobodyHoldsThis", other));
    QDBusConnection::disconnectFromBus("second-instance");
}
