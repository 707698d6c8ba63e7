/*
 * Tests NotificationCenter, which delivers a posted name, an optional object pointer and a
 * userInfo map to the observers registered for that name, with an optional filter by object.
 * Observers added with a returned token are removed when the token is reset or destroyed.
 * Observers added with a QObject context are removed when the context is destroyed or passed to
 * removeObservers. Several tests change the set of observers from inside a callback, to pin down
 * how delivery behaves while the set is being changed.
 */
#include <QObject>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "platform/notificationcenter.h"

using platform::Notification;
using platform::NotificationCenter;

namespace {
// Two distinct names, so an observer of one can be shown not to hear the other.
const QString didAdd = QStringLiteral("NewFeedWindowControllerDidAddFeed");
const QString didSave = QStringLiteral("ArticlesManagerDidSaveArticleNotification");
} // namespace

TEST(NotificationCenter, DeliversByNameAndObjectInRegistrationOrder) {
    NotificationCenter center;
    // Both values are zero but the two variables have different addresses, so any filtering seen
    // here goes by pointer, not by value.
    const int feedA = 0;
    const int feedB = 0;
    QStringList heard;
    auto record = [&heard](const QString& who) {
        return [&heard, who](const Notification& n) {
            // Each entry records the observer's label, the first three letters of the name, and
            // whether an object came with the post.
            heard << who + ":" + n.name.left(3) + ":" + (n.object ? "obj" : "none");
        };
    };
    auto anyPoster = center.addObserver(didAdd, nullptr, record("any"));
    auto onlyA = center.addObserver(didAdd, &feedA, record("A"));
    auto otherName = center.addObserver(didSave, nullptr, record("save"));
    auto anyPosterAgain = center.addObserver(didAdd, nullptr, record("any2"));

    center.post(didAdd, &feedA);
    // Filtered and unfiltered observers are called in registration order, and the observer of the
    // other name stays silent.
    EXPECT_EQ(heard, QStringList({"any:New:obj", "A:New:obj", "any2:New:obj"}));

    // A filtered observer hears neither another poster nor a post without object.
    heard.clear();
    center.post(didAdd, &feedB);
    center.post(didAdd);
    // Only the two unfiltered observers hear both posts, each time in registration order.
    EXPECT_EQ(heard, QStringList({"any:New:obj", "any2:New:obj", "any:New:none", "any2:New:none"}));
}

TEST(NotificationCenter, HandsObjectAndUserInfoThroughUnchanged) {
    NotificationCenter center;
    const int article = 0;
    std::optional<Notification> received;
    auto observation = center.addObserver(didSave, nullptr, [&](const Notification& n) { received = n; });
    center.post(didSave, &article, {{QStringLiteral("hasNewArticles"), true}});
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->name, didSave);
    // The object arrives as the same address that was posted, and the userInfo value arrives
    // unchanged.
    EXPECT_EQ(received->object, &article);
    EXPECT_EQ(received->userInfo.value(QStringLiteral("hasNewArticles")), QVariant(true));
}

TEST(NotificationCenter, ObservationTokenRemovesTheObserverWhenDestroyedOrReset) {
    NotificationCenter center;
    int calls = 0;
    {
        auto scoped = center.addObserver(didAdd, nullptr, [&](const Notification&) { ++calls; });
        // Moving transfers the registration: the source becomes inactive, and the observer stays
        // as long as the moved-to token lives.
        NotificationCenter::Observation moved = std::move(scoped);
        // The moved-from token is what this checks.
        EXPECT_FALSE(scoped.isActive()); // NOLINT(bugprone-use-after-move)
        EXPECT_TRUE(moved.isActive());
        center.post(didAdd);
    }
    // Both tokens are gone by now, so calls stays at the single call made inside the block.
    center.post(didAdd);
    EXPECT_EQ(calls, 1);

    auto observation = center.addObserver(didAdd, nullptr, [&](const Notification&) { ++calls; });
    observation.reset();
    center.post(didAdd);
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, TokenMayOutliveItsCentre) {
    NotificationCenter::Observation observation;
    {
        NotificationCenter center;
        // The token is move-assigned here, and the centre is then destroyed while the token still
        // holds a registration.
        observation = center.addObserver(didAdd, nullptr, [](const Notification&) {});
    }
    // Once its centre is gone the token reports inactive, and reset on it still returns normally.
    EXPECT_FALSE(observation.isActive());
    observation.reset();
}

TEST(NotificationCenter, ObserversRemovedDuringDeliveryAreNotCalledAgain) {
    NotificationCenter center;
    QStringList heard;
    NotificationCenter::Observation first;
    NotificationCenter::Observation second;
    NotificationCenter::Observation third;
    NotificationCenter::Observation late;
    first = center.addObserver(didAdd, nullptr, [&](const Notification&) {
        heard << "first";
        first.reset(); // removes itself while running
        third.reset(); // and one that has not been reached yet
    });
    second = center.addObserver(didAdd, nullptr, [&](const Notification&) {
        heard << "second";
        // Added during delivery: hears only the next post.
        if (!late.isActive())
            late = center.addObserver(didAdd, nullptr, [&](const Notification&) { heard << "late"; });
    });
    third = center.addObserver(didAdd, nullptr, [&](const Notification&) { heard << "third"; });

    center.post(didAdd);
    // third was removed before its turn, and late, added during this post, is not called in it.
    EXPECT_EQ(heard, QStringList({"first", "second"}));
    heard.clear();
    center.post(didAdd);
    // On the second post first and third are gone, and late is called after second because it was
    // added after second.
    EXPECT_EQ(heard, QStringList({"second", "late"}));
}

TEST(NotificationCenter, ObserverWithDestroyedContextIsNeverCalled) {
    NotificationCenter center;
    QStringList heard;
    auto keeper = std::make_unique<QObject>();
    auto doomed = std::make_unique<QObject>();
    auto killedMidDelivery = std::make_unique<QObject>();
    // The return value is not kept; with a context, the registration lasts until the context is
    // destroyed or passed to removeObservers.
    center.addObserver(didAdd, nullptr, doomed.get(), [&](const Notification&) { heard << "doomed"; });
    center.addObserver(didAdd, nullptr, keeper.get(), [&](const Notification&) {
        heard << "keeper";
        // Destroying a context mid-post stops delivery to its observer, even though that observer
        // comes later in the same post.
        killedMidDelivery.reset();
    });
    center.addObserver(didAdd, nullptr, killedMidDelivery.get(),
                       [&](const Notification&) { heard << "killedMidDelivery"; });

    doomed.reset();
    center.post(didAdd);
    EXPECT_EQ(heard, QStringList({"keeper"}));

    heard.clear();
    center.removeObservers(keeper.get());
    center.post(didAdd);
    EXPECT_TRUE(heard.isEmpty());
}

TEST(NotificationCenter, RemovingAContextLeavesTokenObserversAlone) {
    NotificationCenter center;
    int calls = 0;
    auto observation = center.addObserver(didAdd, nullptr, [&](const Notification&) { ++calls; });
    // Neither a null context nor an unrelated QObject removes an observer that was registered
    // through a token.
    center.removeObservers(nullptr);
    QObject context;
    center.removeObservers(&context);
    center.post(didAdd);
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, DefaultCentreIsOneSharedInstance) {
    // Each call returns a reference to the same object.
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
    int calls = 0;
    // The token removes the observer when the test ends, so it does not stay behind in the shared
    // centre for later tests.
    auto observation = NotificationCenter::defaultCenter().addObserver(didSave, nullptr,
                                                                       [&](const Notification&) { ++calls; });
    NotificationCenter::defaultCenter().post(didSave);
    EXPECT_EQ(calls, 1);
}
