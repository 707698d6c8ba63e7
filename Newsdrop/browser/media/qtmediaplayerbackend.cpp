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
            // A new source stops the old one first, which reports the old one loaded again.
            if (m_player->source() != m_source)
                return;
            if (status == QMediaPlayer::BufferingMedia || status == QMediaPlayer::BufferedMedia)
                m_hasReceivedData = true;
            if (status == QMediaPlayer::LoadedMedia) {
                m_hasLoaded = true;
                emit readyToPlay();
            } else if (status == QMediaPlayer::InvalidMedia) {
                emit failed(failureOf(m_player->error()), m_player->errorString());
            }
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

    void setSource(const QUrl& url) override {
        m_hasReceivedData = false;
        m_hasLoaded = false;
        m_source = url;
        m_player->setSource(url);
    }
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
    [[nodiscard]] Failure failureOf(QMediaPlayer::Error error) const {
        // GStreamer reports a response nothing can decode (a web page, a picture) as a
        // resource error, as it does a 404; only the former had data arrive first.
        const bool undecodable = m_hasReceivedData && !m_hasLoaded && error == QMediaPlayer::ResourceError;
        return error == QMediaPlayer::FormatError || undecodable ? Failure::unplayable : Failure::other;
    }

    QMediaPlayer* m_player;
    QAudioOutput* m_audioOutput;
    // The source last set, and whether its bytes arrived and the player could read them.
    QUrl m_source;
    bool m_hasReceivedData = false;
    bool m_hasLoaded = false;
};

} // namespace

QWidget* QtMediaPlayerBackendFactory::makeVideoSurface(QWidget* parent) {
    return new QVideoWidget(parent);
}

std::unique_ptr<MediaPlayerBackend> QtMediaPlayerBackendFactory::makePlayer(QWidget* videoSurface) {
    return std::make_unique<QtMediaPlayerBackend>(qobject_cast<QVideoWidget*>(videoSurface));
}
