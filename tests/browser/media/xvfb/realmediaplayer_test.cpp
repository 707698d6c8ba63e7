/*
 * Builds a two-second tone as an in-memory WAV file, serves it from a local test HTTP server and
 * drives a real media player window at it. A factory subclass records each backend the window
 * creates and the furthest position it reports, so the tests can watch playback from outside the
 * window. The tests cover four cases: playback that advances and a close that frees the backend, a
 * missing file that raises exactly one alert, an HTML page refused as media until the Play button
 * reloads the address, and a page loaded into a backend that already played audio.
 */
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QToolButton>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>

#include "browser/media/mediaplayerviewcontroller.h"
#include "browser/media/mediaplayerwindowcontroller.h"
#include "browser/media/qtmediaplayerbackend.h"
#include "support/alerttestsupport.h"
#include "support/eventloop.h"
#include "support/httptestserver.h"

namespace {

// Two seconds of a 440 Hz tone, 16-bit mono PCM at 8 kHz.
QByteArray toneWav() {
    // At 8000 samples per second the two seconds come to 16000 samples, and at two bytes each the
    // sample data is 32000 bytes. That buffer is left uninitialized because the loop below writes
    // every sample.
    constexpr int rate = 8000;
    constexpr int samples = rate * 2;
    QByteArray data(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(qint16(8000 * std::sin(2 * M_PI * 440 * i / rate)), data.data() + 2 * i);
    // WAV header fields are little-endian, so these helpers turn a number into its 4-byte or
    // 2-byte little-endian form.
    auto le32 = [](quint32 value) {
        QByteArray bytes(4, Qt::Uninitialized);
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    auto le16 = [](quint16 value) {
        QByteArray bytes(2, Qt::Uninitialized);
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    // The RIFF size is the 36 header bytes that follow it plus the data, 32036 here. The fmt chunk
    // holds 16 bytes: PCM format, one channel, the sample rate, a byte rate of rate * 2 = 16000, a
    // block align of 2 and 16 bits per sample.
    return "RIFF" + le32(36 + data.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(rate) +
           le32(rate * 2) + le16(2) + le16(16) + "data" + le32(data.size()) + data;
}

// The Qt players, watched from outside the window.
class WatchedFactory : public QtMediaPlayerBackendFactory {
  public:
    // Wraps the real factory's player so the tests can see each backend the window creates.
    [[nodiscard]] std::unique_ptr<MediaPlayerBackend> makePlayer(QWidget* videoSurface) override {
        auto player = QtMediaPlayerBackendFactory::makePlayer(videoSurface);
        current = player.get();
        // The player itself is the connection's context object, so the connection ends when that
        // player is destroyed.
        QObject::connect(player.get(), &MediaPlayerBackend::positionChanged, player.get(),
                         [this](qint64 position) { furthest = std::max(furthest, position); });
        return player;
    }
    // The QPointer turns null when the backend is destroyed, which is how the close test sees that
    // the player was released.
    QPointer<MediaPlayerBackend> current;
    // Only ever grows. It holds the largest position any player from this factory has reported.
    qint64 furthest = 0;
};

struct RealPlayerFixture {
    testsupport::HttpTestServer server;
    // The controller below takes ownership of this object through its unique_ptr. The fixture
    // keeps only a raw pointer for watching. The field is declared before the controller so that
    // it is set when the controller is built.
    WatchedFactory* factory = new WatchedFactory;
    MediaPlayerWindowController controller{std::unique_ptr<MediaPlayerBackendFactory>(factory)};

    RealPlayerFixture() {
        auto wav = testsupport::HttpResponseScript::ok(toneWav(), "audio/wav");
        // The WAV route is marked as accepting byte ranges.
        wav.acceptsRanges = true;
        server.setRoute(QStringLiteral("/tone.wav"), wav);
    }
};

TEST(RealMediaPlayer, ALoopbackWavPlaysAndClosingReleasesThePlayer) {
    RealPlayerFixture fixture;
    fixture.controller.setUrl(fixture.server.url(QStringLiteral("/tone.wav")));
    fixture.controller.showWindow();
    // Waits until a reported position reaches 500, which shows the tone is actually advancing
    // rather than only loaded. On failure the message prints the furthest position seen.
    ASSERT_TRUE(testsupport::waitUntil([&] { return fixture.factory->furthest >= 500; }, 20000))
        << "position " << fixture.factory->furthest;
    ASSERT_TRUE(fixture.factory->current);
    EXPECT_TRUE(fixture.factory->current->isPlaying());
    EXPECT_EQ(shownAlert(), nullptr);
    // The tone is audio only, so the content view shows no video.
    EXPECT_FALSE(fixture.controller.contentViewController()->showsVideo());

    fixture.controller.window()->close();
    // Closing the window must destroy the backend, which nulls the recorded QPointer.
    EXPECT_TRUE(fixture.factory->current.isNull());
}

TEST(RealMediaPlayer, AMissingFileAlertsOnce) {
    RealPlayerFixture fixture;
    fixture.controller.setUrl(fixture.server.url(QStringLiteral("/missing.wav")));
    fixture.controller.showWindow();
    ASSERT_TRUE(testsupport::waitUntil([] { return shownAlert() != nullptr; }, 20000));
    // Later reports of the same failure show nothing more.
    testsupport::waitUntil([] { return false; }, 1000);
    int alerts = 0;
    // Counts every visible message box among the top-level widgets, not only the one shownAlert
    // returns.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            ++alerts;
    }
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(shownAlert()->text(), QStringLiteral("Loading failed!"));
    // The backend may already be gone or may never have existed. The check passes in either case,
    // as long as nothing is playing.
    EXPECT_FALSE(fixture.factory->current && fixture.factory->current->isPlaying());
    click(*shownAlert(), QStringLiteral("OK"));
    // Lets the dismissed alert close before the fixture is torn down.
    testsupport::drainEvents();
}

TEST(RealMediaPlayer, AWebPageIsNamedAsNoMediaAndPlayLoadsTheAddressAgain) {
    RealPlayerFixture fixture;
    const QString path = QStringLiteral("/episode.wav");
    // The media address first answers with an HTML page, which the player reports as not playable
    // media.
    fixture.server.setRoute(
        path, testsupport::HttpResponseScript::ok("<!doctype html><html><body><p>Sign in</p></body></html>",
                                                  "text/html"));
    fixture.controller.setUrl(fixture.server.url(path));
    fixture.controller.showWindow();
    ASSERT_TRUE(testsupport::waitUntil([] { return shownAlert() != nullptr; }, 20000));
    EXPECT_EQ(shownAlert()->informativeText().toStdString(),
              "This enclosure is not audio or video the player can play");
    click(*shownAlert(), QStringLiteral("OK"));
    testsupport::drainEvents();

    // The server has the file now.
    auto wav = testsupport::HttpResponseScript::ok(toneWav(), "audio/wav");
    wav.acceptsRanges = true;
    // Swapping the route lets the same address return the tone. Play then has to fetch the address
    // again rather than reuse the earlier answer.
    fixture.server.setRoute(path, wav);
    // The button is found by its object name. It must still be enabled after the failed load.
    auto* play = fixture.controller.contentViewController()->findChild<QToolButton*>("playButton");
    ASSERT_TRUE(play && play->isEnabled());
    play->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return fixture.factory->furthest >= 500; }, 20000))
        << "position " << fixture.factory->furthest;
    EXPECT_EQ(shownAlert(), nullptr);
}

TEST(RealMediaPlayer, AWebPageAfterPlayedMediaIsNamedAsNoMedia) {
    // The player that played the tone loads the page, playing or paused.
    for (const bool pause : {false, true}) {
        SCOPED_TRACE(pause ? "paused" : "playing");
        RealPlayerFixture fixture;
        fixture.server.setRoute(QStringLiteral("/page"), testsupport::HttpResponseScript::ok(
                                                             "<!doctype html><p>Sign in</p>", "text/html"));
        fixture.controller.setUrl(fixture.server.url(QStringLiteral("/tone.wav")));
        fixture.controller.showWindow();
        ASSERT_TRUE(testsupport::waitUntil([&] { return fixture.factory->furthest >= 500; }, 20000));
        if (pause)
            fixture.factory->current->pause();
        // Taken before the page loads, so that the check below can show the page went to the same
        // backend.
        const QPointer<MediaPlayerBackend> player = fixture.factory->current;

        fixture.controller.setUrl(fixture.server.url(QStringLiteral("/page")));
        ASSERT_TRUE(testsupport::waitUntil([] { return shownAlert() != nullptr; }, 20000));
        // No new backend is created for the page: the player that played the tone reports it.
        EXPECT_EQ(fixture.factory->current, player);
        EXPECT_EQ(shownAlert()->informativeText().toStdString(),
                  "This enclosure is not audio or video the player can play");
        click(*shownAlert(), QStringLiteral("OK"));
        testsupport::drainEvents();
    }
}

} // namespace
