#include "browser/media/qtmediaplayerbackend.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QVideoWidget>

namespace {

class QtMediaPlayerBackend : public MediaPlayerBackend {
  public:
    explicit QtMediaPlayerBackend(QVideoWidget* videoSurface)
        : m_player(new QMediaPlayer(this)), m_audioOutput(new QAudioOutput(this)) {
        m_player->setAudioOutput(m_audioOutput);
        if (videoSurface)
            m_player->setVideoOutput(videoSurface);
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::LoadedMedia)
                emit readyToPlay();
            else if (status == QMediaPlayer::InvalidMedia)
                emit failed(failureOf(m_player->error()), m_player->errorString());
        });
        connect(
            m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString& text) { emit failed(failureOf(error), text); });
        connect(m_player, &QMediaPlayer::hasVideoChanged, this, &MediaPlayerBackend::hasVideoChanged);
        connect(m_player, &QMediaPlayer::playbackStateChanged, this,
                [this](QMediaPlayer::PlaybackState state) {
                    emit playingChanged(state == QMediaPlayer::PlayingState);
                });
        connect(m_player, &QMediaPlayer::positionChanged, this, &MediaPlayerBackend::positionChanged);
        connect(m_player, &QMediaPlayer::durationChanged, this, &MediaPlayerBackend::durationChanged);
    }

    ~QtMediaPlayerBackend() override {
        // Detached first, so the surface keeps no frame of a player that is gone.
        m_player->stop();
        m_player->setVideoOutput(nullptr);
    }

    void setSource(const QUrl& url) override { m_player->setSource(url); }
    void play() override { m_player->play(); }
    void pause() override { m_player->pause(); }
    void stop() override { m_player->stop(); }
    [[nodiscard]] bool isPlaying() const override {
        return m_player->playbackState() == QMediaPlayer::PlayingState;
    }
    [[nodiscard]] qint64 position() const override { return m_player->position(); }
    [[nodiscard]] qint64 duration() const override { return m_player->duration(); }
    void setPosition(qint64 milliseconds) override { m_player->setPosition(milliseconds); }
    void setVolume(float volume) override { m_audioOutput->setVolume(volume); }

  private:
    static Failure failureOf(QMediaPlayer::Error error) {
        // An invalid status comes without an error when nothing could read the stream.
        return error == QMediaPlayer::FormatError || error == QMediaPlayer::NoError ? Failure::unplayable
                                                                                    : Failure::other;
    }

    QMediaPlayer* m_player;
    QAudioOutput* m_audioOutput;
};

} // namespace

QWidget* QtMediaPlayerBackendFactory::makeVideoSurface(QWidget* parent) {
    return new QVideoWidget(parent);
}

std::unique_ptr<MediaPlayerBackend> QtMediaPlayerBackendFactory::makePlayer(QWidget* videoSurface) {
    return std::make_unique<QtMediaPlayerBackend>(qobject_cast<QVideoWidget*>(videoSurface));
}
