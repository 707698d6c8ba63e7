/*
 * Implements the media back end with a player that records each command as a line in a shared log
 * and changes state only when told to, plus a factory that hands such players out. Commands update
 * the public fields and call setPlaying(), which emits playingChanged only on a real change. The
 * ready, failed and video signals are emitted only when the test calls becomeReady, reachEnd, fail
 * or reportVideo. The factory's Record, shared with the test, keeps the log and a QPointer to
 * every player made.
 */
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

#include "browser/media/mediaplayerbackend.h"

// A player that does what it is told and reports only when the test makes it.
class FakeMediaPlayer : public MediaPlayerBackend {
  public:
    explicit FakeMediaPlayer(QStringList& log) : m_log(log) {}
    // Logging "released" lets a test see when the controller destroys its player.
    ~FakeMediaPlayer() override { m_log << QStringLiteral("released"); }

    void setSource(const QUrl& url) override {
        source = url;
        // A new source drops the player to not playing, and setPlaying emits before the "source"
        // line is logged.
        setPlaying(false);
        m_log << "source " + url.toString();
    }
    void play() override {
        setPlaying(true);
        m_log << QStringLiteral("play");
    }
    void pause() override {
        setPlaying(false);
        m_log << QStringLiteral("pause");
    }
    void stop() override {
        setPlaying(false);
        m_log << QStringLiteral("stop");
    }
    [[nodiscard]] bool isPlaying() const override { return playing; }
    // Position and duration stay 0; seeking is only logged.
    [[nodiscard]] qint64 position() const override { return 0; }
    [[nodiscard]] qint64 duration() const override { return 0; }
    void setPosition(qint64 milliseconds) override { m_log << "seek " + QString::number(milliseconds); }
    void setVolume(float value) override { volume = value; }

    // As the Qt player after loading, a stop or the end of the media.
    void becomeReady() { emit readyToPlay(); }
    void reachEnd() {
        setPlaying(false);
        emit readyToPlay();
    }
    void fail(const QString& description, Failure failure = Failure::other) {
        emit failed(failure, description);
    }
    void reportVideo(bool hasVideo) { emit hasVideoChanged(hasVideo); }

    QUrl source;
    bool playing = false;
    // Stays -1 until setVolume is called, so a test can tell whether any volume was handed over.
    float volume = -1;

  private:
    void setPlaying(bool value) {
        // Repeated play or pause calls still log but emit playingChanged only once.
        if (playing == value)
            return;
        playing = value;
        emit playingChanged(value);
    }
    QStringList& m_log;
};

// Makes fake players; `players` holds every one made (null once released).
class FakeMediaPlayerFactory : public MediaPlayerBackendFactory {
  public:
    struct Record {
        QStringList log;
        std::vector<QPointer<FakeMediaPlayer>> players;
    };
    // The Record is shared, so the test can still read it after the controller has taken ownership
    // of the factory.
    explicit FakeMediaPlayerFactory(std::shared_ptr<Record> record) : m_record(std::move(record)) {}

    [[nodiscard]] QWidget* makeVideoSurface(QWidget* parent) override { return new QWidget(parent); }
    [[nodiscard]] std::unique_ptr<MediaPlayerBackend> makePlayer(QWidget*) override {
        auto player = std::make_unique<FakeMediaPlayer>(m_record->log);
        // The QPointer turns null when the controller deletes the player, so the entry stays in
        // `players` but reads as null.
        m_record->players.emplace_back(player.get());
        m_record->log << QStringLiteral("new player");
        return player;
    }

  private:
    std::shared_ptr<Record> m_record;
};
