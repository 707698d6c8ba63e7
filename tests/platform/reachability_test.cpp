/*
 * Tests how SystemReachability maps QNetworkInformation states to reachable or not, and that
 * monitors agree with whichever backend Qt has loaded. It also tests that FakeReachability emits
 * reachabilityChanged on every setReachable call, even when the value does not change.
 */
#include <QList>
#include <gtest/gtest.h>

#include "platform/systemreachability.h"
#include "support/fakereachability.h"

using platform::SystemReachability;

TEST(SystemReachability, OnlyADisconnectedNetworkIsUnreachable) {
    using R = QNetworkInformation::Reachability;
    // Disconnected is the only one of these states that counts as unreachable.
    EXPECT_FALSE(SystemReachability::isReachableFor(R::Disconnected));
    // A backend that does not know must not hold fetches back for good.
    EXPECT_TRUE(SystemReachability::isReachableFor(R::Unknown));
    EXPECT_TRUE(SystemReachability::isReachableFor(R::Local));
    EXPECT_TRUE(SystemReachability::isReachableFor(R::Site));
    EXPECT_TRUE(SystemReachability::isReachableFor(R::Online));
}

TEST(SystemReachability, AgreesWithTheLoadedBackendOrCountsAsReachableWithoutOne) {
    SystemReachability first;
    SystemReachability second; // the backend is shared; a second monitor must work as well
    const QNetworkInformation* information = QNetworkInformation::instance();
    // Without a backend instance, a monitor counts as reachable; otherwise it follows the
    // backend's current state.
    const bool expected =
        !information || information->reachability() != QNetworkInformation::Reachability::Disconnected;
    EXPECT_EQ(first.isReachable(), expected);
    EXPECT_EQ(second.isReachable(), expected);
}

TEST(FakeReachability, SignalsEverySetting) {
    testsupport::FakeReachability fake(false);
    QList<bool> signalled;
    QObject::connect(&fake, &platform::Reachability::reachabilityChanged,
                     [&](bool value) { signalled << value; });
    EXPECT_FALSE(fake.isReachable());
    fake.setReachable(true);
    // Setting the same value again still signals, so the list ends up holding two trues.
    fake.setReachable(true);
    EXPECT_TRUE(fake.isReachable());
    EXPECT_EQ(signalled, QList<bool>({true, true}));
}
