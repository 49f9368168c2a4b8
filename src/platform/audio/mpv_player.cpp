#include "platform/audio/mpv_player.h"

#include "platform/audio/mpv_session.h"
#include "utils/async.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcPlayer, "orvel.player")

using namespace std::chrono_literals;
using std::chrono::milliseconds;

/// Fine enough to stop at the end of a verse at double speed.
constexpr auto positionInterval = 20ms;

QCoro::Task<> afterAll(QCoro::Task<> first, std::vector<Promise<>> others) {
    co_await first;
    for (const auto& other : others) {
        co_await other.task();
    }
}

} // namespace

MpvPlayer::MpvPlayer(milliseconds idleTimeout) {
    _positionPoll.setInterval(positionInterval);
    _positionPoll.setTimerType(Qt::PreciseTimer);
    connect(&_positionPoll, &QTimer::timeout, this, [this] { _session->requestPosition(); });

    _idleTimer.setInterval(idleTimeout);
    _idleTimer.setSingleShot(true);
    connect(&_idleTimer, &QTimer::timeout, this, &MpvPlayer::closeSession);
}

QCoro::Task<> MpvPlayer::setSource(AudioSource source) {
    launch(release());
    _source = std::move(source);
    return openSession();
}

QCoro::Task<> MpvPlayer::play(AudioSource source, milliseconds from) {
    closeSession();
    if (_source != source) {
        _source = std::move(source);
        _duration.reset();
    }
    movePlayhead(from);
    _wantsToPlay = true;
    return openSession();
}

QCoro::Task<> MpvPlayer::pause() {
    if (std::exchange(_wantsToPlay, false)) {
        _session->setPaused(true);
        enter(PlayerState::paused);
    }
    return eventsDelivered();
}

QCoro::Task<> MpvPlayer::resume() {
    if (!_source) {
        return eventsDelivered();
    }
    _wantsToPlay = true;
    if (!_session) {
        return openSession();
    }
    _session->setPaused(false);
    if (_opening) {
        return _opening->task();
    }
    enter(PlayerState::playing);
    return eventsDelivered();
}

QCoro::Task<> MpvPlayer::stop() {
    closeSession();
    movePlayhead(0ms);
    if (_state != PlayerState::stopped) {
        enter(PlayerState::stopped);
    }
    return afterAll(eventsDelivered(), _closingSessions);
}

QCoro::Task<> MpvPlayer::seek(milliseconds position) {
    if (_source) {
        movePlayhead(_duration ? std::min(position, *_duration) : position);
        if (_session) {
            _session->seek(_position);
        }
        announcePosition();
    }
    return eventsDelivered();
}

QCoro::Task<> MpvPlayer::setPlaybackRate(double rate) {
    _rate = rate;
    if (_session) {
        _session->setRate(rate);
    }
    return readyTask();
}

QCoro::Task<> MpvPlayer::release() {
    _source.reset();
    _duration.reset();
    return stop();
}

QCoro::Task<> MpvPlayer::openSession() {
    auto opened = _opening.emplace().task();
    try {
        _session = new MpvSession(
            *_source, {.start = _position, .rate = _rate, .paused = !_wantsToPlay}, this);
        connect(_session, &MpvSession::opened, this, &MpvPlayer::onOpened);
        connect(_session, &MpvSession::positionRead, this, &MpvPlayer::onPositionRead);
        connect(_session, &MpvSession::ended, this, &MpvPlayer::onEnded);
        connect(_session, &MpvSession::failed, this, &MpvPlayer::onFailed);
    } catch (const PlaybackException& error) {
        onFailed(QString::fromUtf8(error.what()));
    }
    return opened;
}

void MpvPlayer::closeSession() {
    _wantsToPlay = false;
    _positionPoll.stop();
    _idleTimer.stop();
    if (const auto opening = std::exchange(_opening, std::nullopt)) {
        opening->resolve();
    }
    std::erase_if(_closingSessions, [](const auto& closed) { return closed.isSettled(); });
    if (MpvSession* session = std::exchange(_session, nullptr)) {
        _closingSessions.push_back(session->close());
        session->deleteLater();
    }
}

void MpvPlayer::movePlayhead(milliseconds position) {
    _position = std::max(position, 0ms);
    ++_playheadMoves;
}

void MpvPlayer::onOpened(std::optional<milliseconds> duration) {
    if (duration) {
        _duration = duration;
        post([this, duration] { emit durationChanged(*duration); });
    }
    if (_wantsToPlay) {
        enter(PlayerState::playing);
    } else {
        _idleTimer.start();
    }
    std::exchange(_opening, std::nullopt)->resolve();
}

void MpvPlayer::onPositionRead(milliseconds position) {
    // Just after a start or a seek the device's latency puts the clock a little in the past.
    if (_state == PlayerState::playing && position >= _position) {
        _position = position;
        announcePosition();
    }
}

void MpvPlayer::onEnded() {
    // A seek to the very end closes a paused source too. That is no completion.
    if (_wantsToPlay) {
        movePlayhead(0ms);
        enter(PlayerState::completed);
        post([this] { emit playerCompleted(); });
    }
    closeSession();
}

void MpvPlayer::onFailed(const QString& reason) {
    qCWarning(lcPlayer) << "Playback failed:" << reason;
    if (_state != PlayerState::stopped) {
        enter(PlayerState::stopped);
    }
    if (_opening) {
        _opening->reject(PlaybackException(reason));
    } else {
        post([this, reason] { emit playerFailed(reason); });
    }
    closeSession();
}

void MpvPlayer::enter(PlayerState state) {
    _state = state;
    if (state == PlayerState::playing) {
        _idleTimer.stop();
        _positionPoll.start();
    } else {
        _positionPoll.stop();
    }
    if (state == PlayerState::paused && _session && !_opening) {
        _idleTimer.start();
    }
    post([this, state] { emit playerStateChanged(state); });
}

void MpvPlayer::announcePosition() {
    post([this, position = _position, moves = _playheadMoves] {
        if (moves == _playheadMoves) {
            emit positionChanged(position);
        }
    });
}

void MpvPlayer::post(std::function<void()> event) {
    QMetaObject::invokeMethod(this, std::move(event), Qt::QueuedConnection);
}

QCoro::Task<> MpvPlayer::eventsDelivered() {
    const Promise<> delivered;
    post([delivered] { delivered.resolve(); });
    return delivered.task();
}

} // namespace orvel
