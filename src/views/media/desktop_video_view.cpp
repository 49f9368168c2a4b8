#include "views/media/desktop_video_view.h"

#include "l10n/app_localizations.h"
#include "platform/audio/audio_player.h"
#include "platform/video/mpv_video_player.h"
#include "services/system/screen_wake_service.h"
#include "utils/clock_label.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/slider.h"
#include "views/kit/layout/flex_layout.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPainter>

Q_LOGGING_CATEGORY(lcVideo, "orvel.video")

namespace orvel {
namespace {

using std::chrono::milliseconds;

constexpr int failureIconSize = 40;
/// How far an arrow key moves the position bar, as on the audio tracks.
constexpr milliseconds keySeekStep{5000};

/// Each view is a player of its own, even of the file that another shows: one that goes must not
/// take the claim of the one that came after it.
QString nextOwnerId() {
    static quint64 views = 0;
    return u"video:%1"_s.arg(++views);
}

QColor lightTranslucent() {
    return faded(colors::white, 0.7);
}

} // namespace

VideoSurface::VideoSurface(MpvVideoPlayer& player) : _player(player) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&player, &MpvVideoPlayer::frameReady, this, qOverload<>(&QWidget::update));
}

void VideoSurface::paintEvent(QPaintEvent*) {
    // The size is given at each paint, where it is sure: a move to a screen of another scale
    // changes it without a resize.
    const qreal scale = devicePixelRatioF();
    _player.showFrames(QSize(qRound(width() * scale), qRound(height() * scale)));
    QPainter painter(this);
    const QImage frame = _player.frame();
    if (frame.isNull()) {
        painter.fillRect(rect(), colors::black);
    } else {
        // Until the frame of a new size comes, the last one is stretched to it.
        painter.drawImage(QRectF(rect()), frame);
    }
}

DesktopVideoView::DesktopVideoView(const AppLocalizations& l10n, ScreenWakeService& screenWake,
                                   PlaybackCoordinator& coordinator, DesktopVideoOptions options)
    : _l10n(l10n),
      _screenWake(screenWake),
      _options(std::move(options)),
      _playback(coordinator, nextOwnerId()) {
    setAutoFillBackground(false);
    connect(&_playback, &PlaybackOwner::playbackInterrupted, this, [this] {
        if (_player) {
            _player->setPaused(true);
        }
    });
    open();
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (_player && state != Qt::ApplicationActive && state != Qt::ApplicationInactive) {
                    _player->setPaused(true);
                }
            });
}

DesktopVideoView::~DesktopVideoView() {
    _screenWake.release(this);
    delete _surface;
}

void DesktopVideoView::open() {
    try {
        _player = std::make_unique<MpvVideoPlayer>(_options.path);
        // The video starts once its file is read, and whatever played falls silent before.
        _playback.claimPlayback();
        // Normal speed is what a player starts at, so it is never asked for.
        if (_options.rate != 1.0) {
            _player->setRate(_options.rate);
        }
    } catch (const PlaybackException& error) {
        qCInfo(lcVideo) << "A video could not be opened:" << error.what();
        fail();
        return;
    }
    // Errors after the start end in the error mark, not in a message.
    connect(_player.get(), &MpvVideoPlayer::failed, this, [this](const QString& reason) {
        qCInfo(lcVideo) << "A video broke off:" << reason;
        fail();
    });
    connect(_player.get(), &MpvVideoPlayer::progressed, this, &DesktopVideoView::refreshControls);
    connect(_player.get(), &MpvVideoPlayer::pausedChanged, this, [this](bool paused) {
        if (paused) {
            _playback.releasePlaybackIfOwner();
        }
        refreshControls();
    });
    connect(_player.get(), &MpvVideoPlayer::ended, this, [this] { _player->setPaused(true); });

    _surface = new VideoSurface(*_player);
    _playPause = new IconButton({.icon = Icon::Pause,
                                 .tooltip = _l10n.pauseTooltip(),
                                 .color = colors::white,
                                 .onTap = [this] { togglePaused(); }});
    _position = new Slider({.color = colors::white, .slim = true, .onChanged = [this](int ms) {
                                _player->seek(milliseconds(ms));
                            }});
    _position->setSingleStep(int(keySeekStep.count()));
    _time = new Label(
        {.text = formatAudioPosition({}), .style = type::labelMedium.colored(colors::white)});
    // Transport controls keep their direction in every language.
    auto* controls = new QWidget;
    controls->setLayoutDirection(Qt::LeftToRight);
    controls->setLayout(
        row({.padding = {4, 0, 12, 0}, .spacing = 4}, {_playPause, expanded(_position), _time}));
    setLayout(column({expanded(_surface.data()), controls}));
    refreshControls();
}

void DesktopVideoView::fail() {
    if (_failed) {
        return;
    }
    _failed = true;
    _screenWake.release(this);
    _playback.releasePlaybackIfOwner();
    // The player goes after the surface that draws from it.
    delete _surface;
    if (QLayout* old = layout()) {
        while (QLayoutItem* item = old->takeAt(0)) {
            if (QWidget* widget = item->widget()) {
                widget->deleteLater();
            }
            delete item;
        }
        delete old;
    }
    _playPause = nullptr;
    _position = nullptr;
    _time = nullptr;
    if (_player) {
        _player->disconnect(this);
        _player.release()->deleteLater();
    }
    showFailure();
}

void DesktopVideoView::showFailure() {
    setLayout(column(
        {.padding = 24, .align = Align::Center, .justify = Align::Center},
        {new IconView(
            {.icon = Icon::ErrorOutline, .size = failureIconSize, .color = lightTranslucent()})}));
    update();
}

void DesktopVideoView::togglePaused() {
    const bool resumes = _player->isPaused();
    if (resumes) {
        _playback.claimPlayback();
    }
    _player->setPaused(!resumes);
}

void DesktopVideoView::refreshControls() {
    if (!_player || !_playPause) {
        return;
    }
    const bool playing = !_player->isPaused();
    _screenWake.hold(this, playing);
    _playPause->setIcon(playing ? Icon::Pause : Icon::PlayArrow);
    _playPause->setToolTip(playing ? _l10n.pauseTooltip() : _l10n.playTooltip());
    _playPause->setAccessibleName(_playPause->toolTip());
    _position->setAccessibleName(_l10n.videoType());
    const qint64 total = _player->duration().value_or(milliseconds{}).count();
    _position->setMaximum(int(std::min<qint64>(total, std::numeric_limits<int>::max())));
    if (!_position->isSliderDown()) {
        _position->setValue(int(_player->position().count()));
    }
    _time->setText(formatAudioPosition(_player->position()) + u" / "_s +
                   formatAudioPosition(milliseconds(total)));
}

void DesktopVideoView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), colors::black);
}

} // namespace orvel
