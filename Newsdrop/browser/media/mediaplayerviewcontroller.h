#pragma once

#include <QMetaObject>
#include <QUrl>
#include <QWidget>
#include <memory>

#include "browser/media/mediaplayerbackend.h"

class QLabel;
class QSlider;
class QToolButton;

// The media window's content: the video surface (shown only for media with a
// picture), play/pause, position and volume. A player exists from the first `play`
// until `stop`; the next `play` makes a new one, and so does Play after a failed
// source. Main thread only.
class MediaPlayerViewController : public QWidget {
    Q_OBJECT
  public:
    explicit MediaPlayerViewController(MediaPlayerBackendFactory& factory, QWidget* parent = nullptr);
    ~MediaPlayerViewController() override;

    // With a player, replaces its media and keeps playing only when it was playing;
    // without one, makes a player that starts once its first media is ready. Only
    // http and https addresses are handed to the player: the back ends would also
    // open devices and local files.
    void play(const QUrl& url);
    // Stops and drops the player.
    void stop();

    [[nodiscard]] bool hasPlayer() const { return m_player != nullptr; }
    [[nodiscard]] bool showsVideo() const { return m_showsVideo; }

  signals:
    void showsVideoChanged(bool showsVideo);

  private:
    void attachPlayer();
    void sourceFailed(MediaPlayerBackend::Failure failure, const QString& description);
    void showVideo(bool show);
    void togglePlaying();
    void showPosition(qint64 position);
    void showDuration(qint64 duration);
    void resetControls();

    MediaPlayerBackendFactory& m_factory;
    std::unique_ptr<MediaPlayerBackend> m_player;
    QMetaObject::Connection m_playWhenReady;
    // The current source failed and was reported; more failures of it are echoes.
    bool m_sourceFailed = false;
    bool m_showsVideo = false;
    // What the player was given last, for Play after a failure.
    QUrl m_source;
    QWidget* m_videoSurface;
    QToolButton* m_playButton;
    QSlider* m_positionSlider;
    QLabel* m_timeLabel;
    QSlider* m_volumeSlider;
};
