#include "browser/media/mediaplayerwindowcontroller.h"

#include <QEvent>
#include <QVBoxLayout>
#include <QWidget>

#include "browser/media/mediaplayerviewcontroller.h"

namespace {
constexpr QSize windowSize{480, 320};
}

MediaPlayerWindowController::MediaPlayerWindowController(std::unique_ptr<MediaPlayerBackendFactory> factory)
    : m_factory(std::move(factory)), m_window(std::make_unique<QWidget>()),
      m_content(new MediaPlayerViewController(*m_factory, m_window.get())) {
    // A utility window above the others, with a title and a close button only.
    m_window->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                             Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_content);
    fitWindow(m_content->showsVideo());
    connect(m_content, &MediaPlayerViewController::showsVideoChanged, this,
            &MediaPlayerWindowController::fitWindow);
    m_window->installEventFilter(this);
}

MediaPlayerWindowController::~MediaPlayerWindowController() {
    m_window->removeEventFilter(this);
}

void MediaPlayerWindowController::fitWindow(bool showsVideo) {
    // Audio needs the controls only; a black area above them would wait for a picture.
    // Measured polished, as the controls are when shown, and without waiting for the
    // layouts to hear of the surface's change.
    m_window->ensurePolished();
    m_content->layout()->invalidate();
    m_window->layout()->invalidate();
    const int height = showsVideo ? windowSize.height() : m_window->layout()->sizeHint().height();
    m_window->setFixedSize(windowSize.width(), height);
}

void MediaPlayerWindowController::setUrl(const std::optional<QUrl>& url) {
    m_url = url;
    if (m_url)
        m_content->play(*m_url);
}

void MediaPlayerWindowController::showWindow() {
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

bool MediaPlayerWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window.get() && event->type() == QEvent::Close)
        m_content->stop();
    return QObject::eventFilter(watched, event);
}
