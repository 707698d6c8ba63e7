/*
 * Drives MediaPlayerWindowController through FakeMediaPlayerFactory. From the factory's log and
 * the players' fields, it checks when the window creates, reuses, starts and releases a player.
 * Each test builds a PlayerFixture, which shows the window. The test then plays the back end's
 * part by calling becomeReady, fail, reportVideo or reachEnd on the newest player. Alerts are
 * found as visible top-level message boxes and dismissed with the click helper; drainEvents lets
 * queued alerts appear before they are counted. takeLog clears the log as it reads it, so each
 * expectation covers only the calls since the previous read.
 */
#include <QApplication>
#include <QMessageBox>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

#include "browser/media/mediaplayerviewcontroller.h"
#include "browser/media/mediaplayerwindowcontroller.h"
#include "media/fakemediaplayer.h"
#include "support/alerttestsupport.h"
#include "support/eventloop.h"

namespace {

// One https and one http address, so both web schemes are accepted as sources.
const QUrl first(QStringLiteral("https://example.org/first.mp3"));
const QUrl second(QStringLiteral("http://example.org/second.mp4"));

QList<QMessageBox*> shownAlerts() {
    // Counts every visible QMessageBox among the top-level widgets, wherever it came from.
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            boxes << box;
    }
    return boxes;
}

struct PlayerFixture {
    // Declared before the controller, so the record exists when the factory is built from it.
    std::shared_ptr<FakeMediaPlayerFactory::Record> record =
        std::make_shared<FakeMediaPlayerFactory::Record>();
    MediaPlayerWindowController controller{std::make_unique<FakeMediaPlayerFactory>(record)};

    PlayerFixture() { controller.showWindow(); }
    ~PlayerFixture() {
        // Open alerts are closed and pending events processed, so no box outlives the fixture and
        // shows up in the next test's count.
        for (QMessageBox* box : shownAlerts())
            box->close();
        testsupport::drainEvents();
    }

    [[nodiscard]] FakeMediaPlayer* player() const {
        // The newest player, or null when none was made or the newest one was released.
        return record->players.empty() ? nullptr : record->players.back().data();
    }
    // The log since the last call.
    QStringList takeLog() { return std::exchange(record->log, {}); }
};

TEST(MediaPlayerWindow, ANewPlayerStartsOnceWhenReadyAndNeverAgain) {
    PlayerFixture fixture;
    fixture.controller.setUrl(first);
    // Setting the address creates a player and loads the source, but nothing plays before
    // readyToPlay.
    EXPECT_EQ(fixture.takeLog(), (QStringList{"new player", "source " + first.toString()}));
    ASSERT_TRUE(fixture.player());
    EXPECT_FALSE(fixture.player()->playing);

    fixture.player()->becomeReady();
    EXPECT_TRUE(fixture.player()->playing);

    // Ending, or stopping, returns the Qt player to the loaded state: no replay.
    fixture.player()->reachEnd();
    // reachEnd stops without logging and stop logs. The readyToPlay that follows must not restart
    // the player, so the log holds a single "play".
    fixture.player()->stop();
    fixture.player()->becomeReady();
    EXPECT_FALSE(fixture.player()->playing);
    EXPECT_EQ(fixture.takeLog(), (QStringList{"play", "stop"}));
}

TEST(MediaPlayerWindow, ASwapKeepsThePlayerAndPlaysOnOnlyWhenItWasPlaying) {
    // Each state gets a fresh fixture, so each run starts with its own controller and player.
    for (const bool wasPlaying : {false, true}) {
        SCOPED_TRACE(wasPlaying ? "playing" : "paused");
        PlayerFixture fixture;
        fixture.controller.setUrl(first);
        fixture.player()->becomeReady();
        if (!wasPlaying)
            fixture.player()->pause();
        FakeMediaPlayer* player = fixture.player();
        fixture.takeLog();

        fixture.controller.setUrl(second);
        // The one player gets the new source, and setSource drops it to not playing; only in the
        // playing case is this followed by "play".
        fixture.player()->becomeReady();
        EXPECT_EQ(fixture.record->players.size(), 1u);
        EXPECT_EQ(fixture.player(), player);
        EXPECT_EQ(player->source, second);
        EXPECT_EQ(player->playing, wasPlaying);
        QStringList expected{"source " + second.toString()};
        if (wasPlaying)
            expected << "play";
        EXPECT_EQ(fixture.takeLog(), expected);
    }
}

TEST(MediaPlayerWindow, AMediaSwappedBeforeTheFirstWasReadyStartsWhenReady) {
    PlayerFixture fixture;
    fixture.controller.setUrl(first);
    fixture.controller.setUrl(second);
    // The first source never became ready, so readiness for the second still counts as the first
    // start.
    fixture.player()->becomeReady();
    EXPECT_TRUE(fixture.player()->playing);
    EXPECT_EQ(fixture.player()->source, second);
}

TEST(MediaPlayerWindow, ClosingStopsAndReleasesAndTheNextMediaGetsAFreshPlayer) {
    PlayerFixture fixture;
    fixture.controller.setUrl(first);
    fixture.player()->becomeReady();
    QPointer<FakeMediaPlayer> closedPlayer = fixture.player();
    fixture.takeLog();

    // Closing the window stops the player and then destroys it.
    fixture.controller.window()->close();
    EXPECT_EQ(fixture.takeLog(), (QStringList{"stop", "released"}));
    EXPECT_TRUE(closedPlayer.isNull());
    EXPECT_FALSE(fixture.controller.contentViewController()->hasPlayer());

    fixture.controller.setUrl(second);
    fixture.controller.showWindow();
    // The next address gets a second player, recorded after the released first one.
    ASSERT_EQ(fixture.record->players.size(), 2u);
    EXPECT_EQ(fixture.takeLog(), (QStringList{"new player", "source " + second.toString()}));
    fixture.player()->becomeReady();
    EXPECT_TRUE(fixture.player()->playing);
}

TEST(MediaPlayerWindow, ClearingTheAddressKeepsWhatPlays) {
    PlayerFixture fixture;
    fixture.controller.setUrl(first);
    fixture.player()->becomeReady();
    fixture.takeLog();
    // An empty address neither touches the player nor stops it.
    fixture.controller.setUrl(std::nullopt);
    EXPECT_TRUE(fixture.takeLog().isEmpty());
    EXPECT_TRUE(fixture.player()->playing);
}

TEST(MediaPlayerWindow, AFailingMediaAlertsOnceAndIsNotStarted) {
    PlayerFixture fixture;
    fixture.controller.setUrl(first);
    // The Qt player reports one failure several times.
    fixture.player()->fail(QStringLiteral("Not Found"));
    // Only the first description reaches the alert. The second failure and the readyToPlay after
    // them neither alert again nor start playing.
    fixture.player()->fail(QStringLiteral("Internal data stream error."));
    fixture.player()->becomeReady();
    testsupport::drainEvents();

    const QList<QMessageBox*> alerts = shownAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.front()->text(), QStringLiteral("Loading failed!"));
    EXPECT_EQ(alerts.front()->informativeText(),
              QStringLiteral("The current media could not be loaded because of an error: Not Found"));
    EXPECT_FALSE(fixture.player()->playing);
    // The alert leaves the player window open.
    EXPECT_TRUE(fixture.controller.window()->isVisible());
    click(*alerts.front(), QStringLiteral("OK"));
    testsupport::drainEvents();

    // The next media is a new chance: it starts when ready, and its failure alerts again.
    fixture.controller.setUrl(second);
    // Once the alert is dismissed, a new source starts when it becomes ready.
    fixture.player()->becomeReady();
    EXPECT_TRUE(fixture.player()->playing);
    fixture.player()->fail(QStringLiteral("Decoder error"));
    testsupport::drainEvents();
    // Exactly one box: the earlier alert was closed with OK, so this one belongs to the new
    // failure.
    EXPECT_EQ(shownAlerts().size(), 1);
}

TEST(MediaPlayerWindow, AFailedSourceShowsPlayEvenWhenThePlayerWasPlaying) {
    PlayerFixture fixture;
    auto* button = fixture.controller.contentViewController()->findChild<QToolButton*>("playButton");
    ASSERT_TRUE(button);
    // Compares the button's icon with the style's standard icon by rendering both at 16 pixels.
    const auto shows = [button](QStyle::StandardPixmap which) {
        return button->icon().pixmap(16).toImage() ==
               button->style()->standardIcon(which).pixmap(16).toImage();
    };
    fixture.controller.setUrl(first);
    fixture.player()->becomeReady();
    ASSERT_TRUE(shows(QStyle::SP_MediaPause));

    // Swapped while playing, the Qt player is told to play on, and may say so after the failure.
    fixture.controller.setUrl(second);
    fixture.player()->fail(QStringLiteral("Not Found"));
    EXPECT_TRUE(shows(QStyle::SP_MediaPlay));
    // The player reporting play after the failure must not bring the pause icon back.
    fixture.player()->play();
    EXPECT_TRUE(shows(QStyle::SP_MediaPlay));
}

TEST(MediaPlayerWindow, PlayAfterAFailedSourceLoadsItAgainInAFreshPlayer) {
    // Play is pressed in the player, or again in the article pane, which hands over the
    // same address: the Qt player ignores a source it has already.
    struct Case {
        const char* what;
        std::function<void(PlayerFixture&)> retry;
    };
    const Case cases[] = {
        {"the player's Play",
         [](PlayerFixture& fixture) {
             auto* button = fixture.controller.contentViewController()->findChild<QToolButton*>("playButton");
             ASSERT_TRUE(button && button->isEnabled());
             button->click();
         }},
        {"the article's Play", [](PlayerFixture& fixture) { fixture.controller.setUrl(first); }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        PlayerFixture fixture;
        fixture.controller.setUrl(first);
        fixture.player()->fail(QStringLiteral("Connection refused"));
        testsupport::drainEvents();
        ASSERT_EQ(shownAlerts().size(), 1);
        click(*shownAlerts().front(), QStringLiteral("OK"));
        testsupport::drainEvents();
        fixture.takeLog();

        // Both retries replace the failed player: the old one is stopped and released before a new
        // one loads the same address.
        row.retry(fixture);
        EXPECT_EQ(fixture.takeLog(),
                  (QStringList{"stop", "released", "new player", "source " + first.toString()}));
        ASSERT_TRUE(fixture.player());
        fixture.player()->becomeReady();
        EXPECT_TRUE(fixture.player()->playing);

        // The retried source may fail again, and says so again.
        fixture.player()->fail(QStringLiteral("Connection refused"));
        testsupport::drainEvents();
        // One box again, since the first alert was dismissed before the retry.
        EXPECT_EQ(shownAlerts().size(), 1);
    }
}

TEST(MediaPlayerWindow, AResponseThatIsNoMediaIsNamedAsSuch) {
    PlayerFixture fixture;
    fixture.controller.setUrl(first);
    // The unplayable kind gets its own informative text in place of the back end's description.
    fixture.player()->fail(QStringLiteral("Your GStreamer installation is missing a plug-in."),
                           MediaPlayerBackend::Failure::unplayable);
    testsupport::drainEvents();
    ASSERT_EQ(shownAlerts().size(), 1);
    EXPECT_EQ(shownAlerts().front()->text(), QStringLiteral("Loading failed!"));
    EXPECT_EQ(shownAlerts().front()->informativeText(),
              QStringLiteral("This enclosure is not audio or video the player can play"));
}

TEST(MediaPlayerWindow, TheVideoAreaShowsOnlyForMediaWithAPicture) {
    PlayerFixture fixture;
    QWidget* window = fixture.controller.window();
    const int audioHeight = window->height();
    // Before any media, the window holds only the controls.
    EXPECT_LT(audioHeight, 160) << "the controls alone";

    fixture.controller.setUrl(first);
    fixture.player()->becomeReady();
    fixture.player()->reportVideo(false);
    // Audio-only media leaves the height unchanged.
    EXPECT_EQ(window->height(), audioHeight);
    fixture.controller.setUrl(second);
    // Video reported for the swapped source grows the window to at least 300 pixels, without
    // waiting for readyToPlay.
    fixture.player()->reportVideo(true);
    EXPECT_GE(window->height(), 300);

    // The next player starts without a picture.
    window->close();
    // Closing returns the window to the controls-only height.
    EXPECT_EQ(window->height(), audioHeight);
}

TEST(MediaPlayerWindow, OnlyWebAddressesReachThePlayer) {
    struct Case {
        const char* name;
        QUrl url;
    };
    // Back ends open local files, devices and pipelines under other schemes.
    const Case refused[] = {
        {"file", QUrl(QStringLiteral("file:///etc/passwd"))},
        {"device", QUrl(QStringLiteral("v4l2:///dev/video0"))},
        {"pipeline", QUrl(QStringLiteral("gst-pipeline: audiotestsrc ! autoaudiosink"))},
        {"ftp", QUrl(QStringLiteral("ftp://example.org/a.mp3"))},
        {"no host", QUrl(QStringLiteral("https:///a.mp3"))},
        {"relative", QUrl(QStringLiteral("a.mp3"))},
    };
    for (const Case& row : refused) {
        SCOPED_TRACE(row.name);
        PlayerFixture fixture;
        fixture.controller.setUrl(row.url);
        testsupport::drainEvents();
        // A refused address never reaches the factory: no player is made, and one alert is shown
        // for it.
        EXPECT_TRUE(fixture.record->players.empty());
        ASSERT_EQ(shownAlerts().size(), 1);
        EXPECT_EQ(shownAlerts().front()->text(), QStringLiteral("Loading failed!"));
    }

    // In a running player the refused address replaces what played, by nothing.
    PlayerFixture fixture;
    fixture.controller.setUrl(first);
    fixture.player()->becomeReady();
    fixture.takeLog();
    // The refused address reaches the running player as an empty source, logged as "source " with
    // nothing after it, and readiness then does not start it.
    fixture.controller.setUrl(QUrl(QStringLiteral("file:///etc/passwd")));
    fixture.player()->becomeReady();
    testsupport::drainEvents();
    EXPECT_EQ(fixture.takeLog(), QStringList{"source "});
    EXPECT_FALSE(fixture.player()->playing);
    EXPECT_EQ(shownAlerts().size(), 1);
}

TEST(MediaPlayerWindow, TheControlsDriveThePlayer) {
    PlayerFixture fixture;
    auto* view = fixture.controller.contentViewController();
    auto* button = view->findChild<QToolButton*>(QStringLiteral("playButton"));
    auto* volume = view->findChild<QSlider*>(QStringLiteral("volumeSlider"));
    ASSERT_TRUE(button && volume);
    // Play stays disabled while no player exists.
    EXPECT_FALSE(button->isEnabled());

    // The volume chosen before a player exists is the new player's.
    volume->setValue(40);
    fixture.controller.setUrl(first);
    // The slider's 40 reaches the new player as 0.4, and its 75 later arrives as 0.75.
    EXPECT_FLOAT_EQ(fixture.player()->volume, 0.4f);
    fixture.player()->becomeReady();
    ASSERT_TRUE(button->isEnabled());
    // The button toggles: the first click pauses the playing player and the second resumes it.
    button->click();
    EXPECT_FALSE(fixture.player()->playing);
    button->click();
    EXPECT_TRUE(fixture.player()->playing);
    volume->setValue(75);
    EXPECT_FLOAT_EQ(fixture.player()->volume, 0.75f);

    fixture.controller.window()->close();
    // Closing releases the player, which disables the button again.
    EXPECT_FALSE(button->isEnabled());
}

} // namespace
