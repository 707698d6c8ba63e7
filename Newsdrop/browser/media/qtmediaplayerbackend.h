#pragma once

#include "browser/media/mediaplayerbackend.h"

// Players over Qt Multimedia: a QMediaPlayer with its own QAudioOutput, drawing on a
// QVideoWidget.
class QtMediaPlayerBackendFactory : public MediaPlayerBackendFactory {
  public:
    [[nodiscard]] QWidget* makeVideoSurface(QWidget* parent) override;
    [[nodiscard]] std::unique_ptr<MediaPlayerBackend> makePlayer(QWidget* videoSurface) override;
};
