/*
 * Builds the media controls around a factory-made video surface and drives at most one
 * MediaPlayerBackend through them. play() either swaps the source on the live player, or makes a
 * player, wires its signals in attachPlayer and then sets the source; the player's first
 * readyToPlay starts it. sourceFailed reports each failed source once and sets m_sourceFailed, so
 * Play or the next play() drops that player and builds a new one for the same address. stop()
 * disconnects and drops the player and returns every control to its idle state.
 */
#include "browser/media/mediaplayerviewcontroller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <utility>

#include "ui/alertpresenter.h"
#include "ui/localizedstrings.h"
#include "ui/openableurl.h"

namespace {

// Formats m:ss, or h:mm:ss from one hour on: 3725000 ms gives 1:02:05, 65000 gives 1:05, and
// negative values give 0:00.
QString timeText(qint64 milliseconds) {
    const qint64 seconds = std::max<qint64>(0, milliseconds / 1000);
    if (seconds >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600)
            .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// The controls start disabled through resetControls at the end; attachPlayer enables them once a
// player exists.
MediaPlayerViewController::MediaPlayerViewController(MediaPlayerBackendFactory& factory, QWidget* parent)
    : QWidget(parent), m_factory(factory), m_videoSurface(factory.makeVideoSurface(this)),
      m_playButton(new QToolButton(this)), m_positionSlider(new QSlider(Qt::Horizontal, this)),
      m_timeLabel(new QLabel(this)), m_volumeSlider(new QSlider(Qt::Horizontal, this)) {
    m_videoSurface->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_playButton->setObjectName(QStringLiteral("playButton"));
    m_positionSlider->setObjectName(QStringLiteral("positionSlider"));
    m_volumeSlider->setObjectName(QStringLiteral("volumeSlider"));
    m_timeLabel->setObjectName(QStringLiteral("timeLabel"));
    // The slider's 0 to 100 is divided by 100 for the back end's 0 to 1 volume; it starts at full.
    m_volumeSlider->setRange(0, 100);
    m_volumeSlider->setValue(100);
    m_volumeSlider->setFixedWidth(80);
    m_volumeSlider->setToolTip(localizedString(QStringLiteral("Volume")));
    m_volumeSlider->setAccessibleName(m_volumeSlider->toolTip());
    m_positionSlider->setToolTip(localizedString(QStringLiteral("Position")));
    m_positionSlider->setAccessibleName(m_positionSlider->toolTip());
    m_playButton->setToolTip(localizedString(QStringLiteral("Play/Pause")));
    m_playButton->setAccessibleName(m_playButton->toolTip());

    auto* controls = new QHBoxLayout;
    controls->addWidget(m_playButton);
    controls->addWidget(m_positionSlider, 1);
    controls->addWidget(m_timeLabel);
    auto* volumeIcon = new QLabel(this);
    volumeIcon->setPixmap(style()->standardIcon(QStyle::SP_MediaVolume).pixmap(16, 16));
    controls->addWidget(volumeIcon);
    controls->addWidget(m_volumeSlider);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(m_videoSurface, 1);
    controls->setContentsMargins(6, 0, 6, 0);
    layout->addLayout(controls);

    connect(m_playButton, &QToolButton::clicked, this, &MediaPlayerViewController::togglePlaying);
    // Seeks only when the thumb is released, so a drag makes one seek; showPosition leaves the
    // thumb alone while it is down.
    connect(m_positionSlider, &QSlider::sliderReleased, this, [this] {
        if (m_player)
            m_player->setPosition(m_positionSlider->value());
    });
    // Without a player the value goes nowhere now; attachPlayer reads the slider when the next
    // player is made.
    connect(m_volumeSlider, &QSlider::valueChanged, this, [this](int value) {
        if (m_player)
            m_player->setVolume(float(value) / 100.0f);
    });
    resetControls();
}

// Disconnects and drops the player before the child widgets its handlers update are destroyed.
MediaPlayerViewController::~MediaPlayerViewController() {
    stop();
}

void MediaPlayerViewController::play(const QUrl& url) {
    if (!isOpenableWebURL(url)) {
        // What was playing is replaced all the same, by nothing.
        if (m_player)
            m_player->setSource(QUrl());
        // Cleared first, or sourceFailed would take this for an echo of an earlier failure and
        // stay silent.
        m_sourceFailed = false;
        // An empty source keeps Play from retrying, since togglePlaying retries only a valid one.
        m_source = QUrl();
        sourceFailed(MediaPlayerBackend::Failure::other,
                     localizedString(QStringLiteral("The address is not a web address.")));
        return;
    }
    // A failed player never recovers, and the Qt player ignores the address it has
    // already: Play in the article after a failure needs a new player.
    if (m_player && m_sourceFailed)
        stop();
    m_sourceFailed = false;
    m_source = url;
    if (m_player) {
        // setSource stops playback.
        const bool wasPlaying = m_player->isPlaying();
        m_player->setSource(url);
        if (wasPlaying)
            m_player->play();
        return;
    }
    // The handlers are connected before setSource, so the player's first readyToPlay or failure is
    // not missed.
    m_player = m_factory.makePlayer(m_videoSurface);
    attachPlayer();
    m_player->setSource(url);
}

void MediaPlayerViewController::stop() {
    if (!m_player)
        return;
    // Disconnecting first means the stop and the destruction below send nothing back into this
    // widget.
    disconnect(m_player.get(), nullptr, this, nullptr);
    m_player->stop();
    m_player.reset();
    m_sourceFailed = false;
    m_source = QUrl();
    resetControls();
}

void MediaPlayerViewController::attachPlayer() {
    MediaPlayerBackend* player = m_player.get();
    // Once per player: a stop or the end of the media returns the player to the loaded
    // state, and a lasting handler would start it again (and play swapped media).
    m_playWhenReady = connect(player, &MediaPlayerBackend::readyToPlay, this, [this] {
        // While the source is failed, the one-shot handler stays connected but does nothing.
        if (m_sourceFailed)
            return;
        disconnect(m_playWhenReady);
        m_player->play();
    });
    connect(player, &MediaPlayerBackend::failed, this, &MediaPlayerViewController::sourceFailed);
    connect(player, &MediaPlayerBackend::hasVideoChanged, this, &MediaPlayerViewController::showVideo);
    connect(player, &MediaPlayerBackend::playingChanged, this, [this](bool playing) {
        // A failed source plays nothing, whatever the Qt player's state says; Play retries it.
        const bool shown = playing && !m_sourceFailed;
        m_playButton->setIcon(style()->standardIcon(shown ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    });
    connect(player, &MediaPlayerBackend::positionChanged, this, &MediaPlayerViewController::showPosition);
    connect(player, &MediaPlayerBackend::durationChanged, this, &MediaPlayerViewController::showDuration);
    // The new player takes the slider's current volume, as changes made without a player were not
    // applied.
    player->setVolume(float(m_volumeSlider->value()) / 100.0f);
    m_playButton->setEnabled(true);
    m_positionSlider->setEnabled(true);
}

void MediaPlayerViewController::sourceFailed(MediaPlayerBackend::Failure failure,
                                             const QString& description) {
    // A back end may send several failures for one problem; m_sourceFailed is cleared only by play
    // or stop, so one alert shows per source.
    if (m_sourceFailed)
        return;
    m_sourceFailed = true;
    m_playButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    // The decoder's own words for a web page or a picture name missing plug-ins.
    const QString information =
        failure == MediaPlayerBackend::Failure::unplayable
            ? localizedString(QStringLiteral("This enclosure is not audio or video the player can play"))
            : localizedString(QStringLiteral("The current media could not be loaded because of an error: ") +
                              description);
    AlertPresenter::runSheetOrModal(
        {localizedString(QStringLiteral("Loading failed!")), information, {}, QMessageBox::Warning});
}

void MediaPlayerViewController::showVideo(bool show) {
    m_videoSurface->setVisible(show);
    // std::exchange returns the old value, so the signal goes out only on a real change and a
    // repeated showVideo(false) stays silent.
    if (std::exchange(m_showsVideo, show) != show)
        emit showsVideoChanged(show);
}

void MediaPlayerViewController::togglePlaying() {
    if (!m_player)
        return;
    if (m_sourceFailed && m_source.isValid()) {
        // A failed player never recovers; a new one loads the source again (the server
        // may be back) and starts when it is ready.
        const QUrl source = m_source;
        // stop() clears m_source, hence the copy taken just above.
        stop();
        play(source);
        return;
    }
    if (m_player->isPlaying())
        m_player->pause();
    else
        m_player->play();
}

void MediaPlayerViewController::showPosition(qint64 position) {
    // Positions past the maximum are clamped, since the range stays 0 to 0 until a duration
    // arrives.
    if (!m_positionSlider->isSliderDown())
        m_positionSlider->setValue(int(std::min<qint64>(position, m_positionSlider->maximum())));
    // The total is read from the player itself, so it also shows when this is called from
    // showDuration.
    m_timeLabel->setText(timeText(position) + QStringLiteral(" / ") +
                         timeText(m_player ? m_player->duration() : 0));
}

void MediaPlayerViewController::showDuration(qint64 duration) {
    // The slider range is an int, so durations past INT_MAX milliseconds (about 24.8 days) are
    // clamped; an unknown duration of 0 gives the range 0 to 0.
    m_positionSlider->setRange(0, int(std::clamp<qint64>(duration, 0, INT_MAX)));
    // Puts the thumb and label back in line with the new range.
    showPosition(m_player ? m_player->position() : 0);
}

// Runs at construction and after each stop, so a dropped player leaves no old position or picture;
// showVideo(false) also emits showsVideoChanged when a picture was shown.
void MediaPlayerViewController::resetControls() {
    m_playButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_playButton->setEnabled(false);
    m_positionSlider->setRange(0, 0);
    m_positionSlider->setEnabled(false);
    m_timeLabel->setText(timeText(0) + QStringLiteral(" / ") + timeText(0));
    showVideo(false);
}
