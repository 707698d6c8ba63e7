#pragma once

#include <QObject>
#include <QUrl>
#include <memory>
#include <optional>

#include "browser/media/mediaplayerbackend.h"

class MediaPlayerViewController;
class QWidget;

// The small floating window that plays an article's audio or video enclosure: the
// controls alone until the media shows a picture. One shared instance; each closing
// stops and drops the player, so the next media starts fresh. Main thread only.
class MediaPlayerWindowController : public QObject {
    Q_OBJECT
  public:
    explicit MediaPlayerWindowController(std::unique_ptr<MediaPlayerBackendFactory> factory);
    ~MediaPlayerWindowController() override;

    [[nodiscard]] const std::optional<QUrl>& url() const { return m_url; }
    // Stores the address; an address is played at once (swapped in while the window is open).
    void setUrl(const std::optional<QUrl>& url);

    [[nodiscard]] QWidget* window() const { return m_window.get(); }
    [[nodiscard]] MediaPlayerViewController* contentViewController() const { return m_content; }
    void showWindow();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fitWindow(bool showsVideo);

    std::unique_ptr<MediaPlayerBackendFactory> m_factory;
    std::unique_ptr<QWidget> m_window;
    MediaPlayerViewController* m_content;
    std::optional<QUrl> m_url;
};
