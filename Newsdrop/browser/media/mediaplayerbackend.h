#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

class QWidget;

// One media player as the player window drives it: the Qt player in the program, a
// fake in tests. Main thread only.
class MediaPlayerBackend : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    enum class Failure {
        // The response is not audio or video any installed decoder reads.
        unplayable,
        // Not found, refused, cut off, and everything else.
        other
    };

    // Replacing the source stops playback; the caller restarts it when it wants.
    virtual void setSource(const QUrl& url) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    [[nodiscard]] virtual bool isPlaying() const = 0;
    [[nodiscard]] virtual qint64 position() const = 0; // milliseconds
    [[nodiscard]] virtual qint64 duration() const = 0; // milliseconds, 0 while unknown
    virtual void setPosition(qint64 milliseconds) = 0;
    virtual void setVolume(float volume) = 0; // 0 to 1

  signals:
    // The source is loaded and can play. Also sent again after a stop or the end of
    // the media, when the player falls back to the loaded state.
    void readyToPlay();
    // The source could not be loaded or played; one failure may send this several times.
    void failed(MediaPlayerBackend::Failure failure, const QString& description);
    // Whether the loaded source has a picture; false until it is known.
    void hasVideoChanged(bool hasVideo);
    void playingChanged(bool playing);
    void positionChanged(qint64 milliseconds);
    void durationChanged(qint64 milliseconds);
};

// Makes the players and the surface their video is drawn on.
class MediaPlayerBackendFactory {
  public:
    virtual ~MediaPlayerBackendFactory() = default;
    // The one video surface of a player window, kept while players come and go.
    [[nodiscard]] virtual QWidget* makeVideoSurface(QWidget* parent) = 0;
    // A new player drawing on `videoSurface` (made by makeVideoSurface).
    [[nodiscard]] virtual std::unique_ptr<MediaPlayerBackend> makePlayer(QWidget* videoSurface) = 0;
};
