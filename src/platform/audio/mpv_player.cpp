/*
 * Plays audio through mpv sessions: one for the source being heard, and at times a second, opened
 * paused, for what is to come next. Operations change the player's own state at once, queue their
 * signals on the event loop, and mostly return a task that ends behind those signals. Session
 * events come back through the `on...` handlers, which move the state on and settle the pending
 * opening. The source, playhead and rate live here rather than in the session, so a session closed
 * for idleness can be opened again where it left off.
 */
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

// Takes the promises by value: the coroutine keeps its own copy, so `letGo` may prune the player's
// list during the wait.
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
    // Needs no check for a session, because `closeSession` stops this timer before it clears the
    // pointer.
    connect(&_positionPoll, &QTimer::timeout, this, [this] { _session->requestPosition(); });

    _idleTimer.setInterval(idleTimeout);
    _idleTimer.setSingleShot(true);
    // Only the sessions go. The source, the playhead and the description of the upcoming source
    // stay, so `resume` can open them again.
    connect(&_idleTimer, &QTimer::timeout, this, [this] {
        closeSession();
        closeUpcoming();
    });
}

QCoro::Task<> MpvPlayer::setSource(AudioSource source) {
    // `release` is no coroutine, so the old source is gone when it returns and only the wait for
    // closing runs on. It must come before the assignment, which it would otherwise undo.
    launch(release());
    _source = std::move(source);
    return openSession();
}

QCoro::Task<> MpvPlayer::play(AudioSource source, milliseconds from) {
    // Comes first because it clears `_wantsToPlay`, which is set again below.
    closeSession();
    const bool isReady = isUpcoming(source, from);
    if (!isReady) {
        forgetUpcoming();
    }
    // Replaying the same source keeps its known length, so a seek can be limited before the
    // session reports it again.
    if (_source != source) {
        _source = std::move(source);
        _duration.reset();
    }
    movePlayhead(from);
    _wantsToPlay = true;
    return isReady ? playUpcoming() : openSession();
}

void MpvPlayer::preload(AudioSource source, milliseconds from) {
    if (_upcoming && _upcoming->source == source && _upcoming->from == from) {
        return;
    }
    forgetUpcoming();
    if (source.kind != AudioSource::Kind::file) {
        return;
    }
    _upcoming = Upcoming{.source = std::move(source), .from = from};
    // With nothing open the request is only noted, and `openSession` opens it along with the next
    // source.
    if (_session) {
        openUpcoming();
    }
}

QCoro::Task<> MpvPlayer::pause() {
    // `_wantsToPlay` is true only while a session exists, so the pointer needs no check. A second
    // pause changes nothing and just waits for the queued signals.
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
    // The idle timer may have closed the session. A new one starts at the kept playhead.
    if (!_session) {
        return openSession();
    }
    _session->setPaused(false);
    // Still opening: the caller shares the wait of the first one, and `onOpened` enters `playing`.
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
    keepUpcomingAWhile();
    // Waiting for the closing sessions as well is what lets a caller of `release` delete the file
    // afterwards.
    return afterAll(eventsDelivered(), _closingSessions);
}

QCoro::Task<> MpvPlayer::seek(milliseconds position) {
    if (_source) {
        // With a length of 10 s, a seek to 12 s lands on 10 s; one to -1 s becomes 0 in
        // `movePlayhead`. Without a session, the next one opens at this position.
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
    if (_upcoming && _upcoming->session) {
        _upcoming->session->setRate(rate);
    }
    return readyTask();
}

QCoro::Task<> MpvPlayer::release() {
    _source.reset();
    _duration.reset();
    forgetUpcoming();
    return stop();
}

QCoro::Task<> MpvPlayer::openSession() {
    // The task is taken before the session is made: if that throws, `onFailed` rejects and clears
    // `_opening`, and the caller still learns of it through this task.
    auto opened = _opening.emplace().task();
    try {
        _session = new MpvSession(
            *_source, {.start = _position, .rate = _rate, .paused = !_wantsToPlay}, this);
        follow(_session);
        // Given back while idle, it comes back with the source before it.
        if (_upcoming && !_upcoming->session) {
            openUpcoming();
        }
    } catch (const PlaybackException& error) {
        onFailed(QString::fromUtf8(error.what()));
    }
    return opened;
}

void MpvPlayer::follow(MpvSession* session) {
    connect(session, &MpvSession::opened, this, &MpvPlayer::onOpened);
    connect(session, &MpvSession::durationChanged, this, &MpvPlayer::onDurationChanged);
    connect(session, &MpvSession::positionRead, this, &MpvPlayer::onPositionRead);
    connect(session, &MpvSession::ended, this, &MpvPlayer::onEnded);
    connect(session, &MpvSession::failed, this, &MpvPlayer::onFailed);
}

void MpvPlayer::closeSession() {
    _wantsToPlay = false;
    _positionPoll.stop();
    _idleTimer.stop();
    // An opening that is overtaken is resolved, not rejected, so its caller ends without an error.
    if (const auto opening = std::exchange(_opening, std::nullopt)) {
        opening->resolve();
    }
    if (MpvSession* session = std::exchange(_session, nullptr)) {
        letGo(session);
    }
}

void MpvPlayer::letGo(MpvSession* session) {
    // Drops the promises of sessions that have finished closing, so the list does not grow with
    // every source played.
    std::erase_if(_closingSessions, [](const auto& closed) { return closed.isSettled(); });
    _closingSessions.push_back(session->close());
    // Deleted later, since this can run inside a signal of that very session, as when it ends or
    // fails.
    session->deleteLater();
}

void MpvPlayer::openUpcoming() {
    try {
        auto* session = new MpvSession(
            _upcoming->source, {.start = _upcoming->from, .rate = _rate, .paused = true}, this);
        _upcoming->session = session;
        connect(session, &MpvSession::opened, this,
                [this, session](std::optional<milliseconds> duration) {
                    // The comparison ignores a late signal from a session that has since been
                    // replaced or has become the current one.
                    if (_upcoming && _upcoming->session == session) {
                        _upcoming->opened = duration;
                    }
                });
        // Should it be played all the same, it is opened afresh, and fails where it is heard.
        const auto drop = [this, session] {
            if (_upcoming && _upcoming->session == session) {
                forgetUpcoming();
            }
        };
        connect(session, &MpvSession::ended, this, drop);
        connect(session, &MpvSession::failed, this, drop);
    } catch (const PlaybackException& error) {
        // Opening ahead is only a head start, so its failure is logged and not signalled.
        qCInfo(lcPlayer) << "Not opened ahead:" << error.what();
        _upcoming.reset();
    }
}

// Keeps the source and start position, unlike `forgetUpcoming`, so that `openSession` can open
// them again.
void MpvPlayer::closeUpcoming() {
    if (_upcoming && _upcoming->session) {
        letGo(std::exchange(_upcoming->session, nullptr));
        _upcoming->opened.reset();
    }
}

void MpvPlayer::forgetUpcoming() {
    closeUpcoming();
    _upcoming.reset();
}

void MpvPlayer::keepUpcomingAWhile() {
    // It may yet be asked for, as the next part of what has just ended, but not for ever.
    if (_upcoming && _upcoming->session) {
        _idleTimer.start();
    }
}

// The start must match exactly: a source preloaded at 5000 ms and played from 5001 ms is opened
// afresh.
bool MpvPlayer::isUpcoming(const AudioSource& source, milliseconds from) const {
    return _upcoming && _upcoming->session && _upcoming->source == source &&
           _upcoming->from == from;
}

QCoro::Task<> MpvPlayer::playUpcoming() {
    // Emptied first, so that forgetting the upcoming source can no longer close the session that
    // is now heard.
    const Upcoming upcoming = *std::exchange(_upcoming, std::nullopt);
    _session = upcoming.session;
    // Removes the handlers of the preload before `follow` connects those of the current session.
    _session->disconnect(this);
    follow(_session);
    _session->setPaused(false);
    auto opened = _opening.emplace().task();
    if (!upcoming.opened) {
        return opened;
    }
    // The session reported its opening before it was current, so the event is replayed here. It
    // needs the promise made above, which it resolves.
    onOpened(*upcoming.opened);
    return eventsDelivered();
}

void MpvPlayer::movePlayhead(milliseconds position) {
    _position = std::max(position, 0ms);
    // Makes position signals that are still queued from before the move stale; see
    // `announcePosition`.
    ++_playheadMoves;
}

void MpvPlayer::onOpened(std::optional<milliseconds> duration) {
    if (duration) {
        _duration = duration;
        postDuration(*duration);
    }
    if (_wantsToPlay) {
        enter(PlayerState::playing);
    } else {
        // Opened without being played, it holds the device and file only until the idle time is
        // up.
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
        // Back to the start, so that `resume` after completion plays the source again from there.
        movePlayhead(0ms);
        enter(PlayerState::completed);
        post([this] { emit playerCompleted(); });
    }
    closeSession();
    // Must follow `closeSession`, which stops the idle timer that this may start.
    keepUpcomingAWhile();
}

void MpvPlayer::onFailed(const QString& reason) {
    qCWarning(lcPlayer) << "Playback failed:" << reason;
    if (_state != PlayerState::stopped) {
        enter(PlayerState::stopped);
    }
    // A failure while opening goes to whoever awaits the opening; only a later one is signalled.
    // The playhead stays, so `resume` tries again from where it broke off.
    if (_opening) {
        _opening->reject(PlaybackException(reason));
    } else {
        post([this, reason] { emit playerFailed(reason); });
    }
    closeSession();
    keepUpcomingAWhile();
}

void MpvPlayer::enter(PlayerState state) {
    _state = state;
    if (state == PlayerState::playing) {
        _idleTimer.stop();
        _positionPoll.start();
    } else {
        _positionPoll.stop();
    }
    // While the source is still opening the timer is left alone, as `onOpened` starts it.
    if (state == PlayerState::paused && _session && !_opening) {
        _idleTimer.start();
    }
    post([this, state] { emit playerStateChanged(state); });
}

void MpvPlayer::onDurationChanged(milliseconds duration) {
    // Compares the former length with the new one, so an unchanged length is not told twice.
    if (std::exchange(_duration, duration) != duration) {
        postDuration(duration);
    }
}

void MpvPlayer::postDuration(milliseconds duration) {
    // A length that has been corrected since, or that of a source given up since, is not told.
    post([this, duration] {
        if (_duration == duration) {
            emit durationChanged(duration);
        }
    });
}

void MpvPlayer::announcePosition() {
    post([this, position = _position, moves = _playheadMoves] {
        // If 3000 ms is queued and a seek to 8000 ms follows before delivery, the count has
        // changed and the 3000 is dropped.
        if (moves == _playheadMoves) {
            emit positionChanged(position);
        }
    });
}

void MpvPlayer::post(std::function<void()> event) {
    // Queued even on the same thread, so no signal is emitted inside a call, and events arrive in
    // the order they were posted.
    QMetaObject::invokeMethod(this, std::move(event), Qt::QueuedConnection);
}

// Posts an event that only resolves the promise. Being last in the queue, it arrives after all the
// signals posted before it.
QCoro::Task<> MpvPlayer::eventsDelivered() {
    const Promise<> delivered;
    post([delivered] { delivered.resolve(); });
    return delivered.task();
}

} // namespace orvel
