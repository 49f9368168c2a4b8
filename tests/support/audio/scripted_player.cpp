/*
 * Plays the part of an audio player by changing its state at once and reporting it later.
 * Operations record their names, and their signals and usual completion are queued on the event
 * loop in the order they were posted. A listener therefore hears of a change before the awaiting
 * caller resumes. A stall or a held opening swaps that completion for a promise that the test
 * settles.
 */
#include "support/audio/scripted_player.h"

#include "utils/literals.h"

namespace orvel::test {

using std::chrono::milliseconds;

void ScriptedPlayer::advanceTo(milliseconds position) {
    _position = position;
    post([this, position] { emit positionChanged(position); });
}

void ScriptedPlayer::complete() {
    _position = {};
    enter(PlayerState::completed);
    post([this] { emit playerCompleted(); });
}

void ScriptedPlayer::breakOff() {
    enter(PlayerState::stopped);
    post([this] { emit playerFailed(u"The device went away"_s); });
}

std::optional<milliseconds> ScriptedPlayer::getDuration() const {
    // A duration set by the test stays hidden until a source is open, and again after release.
    return _source ? _duration : std::nullopt;
}

QCoro::Task<> ScriptedPlayer::setSource(AudioSource source) {
    _position = {};
    return open("setSource", std::move(source), PlayerState::stopped);
}

QCoro::Task<> ScriptedPlayer::play(AudioSource source, milliseconds from) {
    _position = from;
    return open("play", std::move(source), PlayerState::playing);
}

QCoro::Task<> ScriptedPlayer::pause() {
    if (_state == PlayerState::playing) {
        enter(PlayerState::paused);
    }
    return finish("pause");
}

QCoro::Task<> ScriptedPlayer::resume() {
    if (_source) {
        enter(PlayerState::playing);
    }
    return finish("resume");
}

QCoro::Task<> ScriptedPlayer::stop() {
    _position = {};
    enter(PlayerState::stopped);
    return finish("stop");
}

QCoro::Task<> ScriptedPlayer::seek(milliseconds position) {
    if (_source) {
        advanceTo(position);
    }
    return finish("seek");
}

QCoro::Task<> ScriptedPlayer::setPlaybackRate(double rate) {
    _rate = rate;
    return finish("setPlaybackRate");
}

QCoro::Task<> ScriptedPlayer::release() {
    _source.reset();
    _position = {};
    enter(PlayerState::stopped);
    return finish("release");
}

QCoro::Task<> ScriptedPlayer::open(const char* call, AudioSource source, PlayerState state) {
    _source = std::move(source);
    // Taken and cleared together, so one opening fails and the next succeeds. setSource uses it up
    // just as play does.
    const bool fails = std::exchange(_failsNextPlay, false);
    if (_duration && !fails) {
        post([this, duration = *_duration] { emit durationChanged(duration); });
    }
    enter(fails ? PlayerState::stopped : state);
    // The hold goes before a stall and also before a failure: a refused source is then left
    // stopped, but its task ends as the promise does.
    if (_openingHold) {
        _calls.append(QString::fromLatin1(call));
        return std::exchange(_openingHold, std::nullopt)->task();
    }
    return finish(call, fails);
}

QCoro::Task<> ScriptedPlayer::finish(const char* call, bool fails) {
    _calls.append(QString::fromLatin1(call));
    // Once the test has settled the stall, later operations end by themselves again.
    if (_stall && !_stall->isSettled()) {
        return _stall->task();
    }
    const Promise<> done;
    post([done, fails] {
        if (fails) {
            done.reject(PlaybackException(u"The source was refused"_s));
        }
        done.resolve();
    });
    return done.task();
}

void ScriptedPlayer::enter(PlayerState state) {
    // Playing is announced even when repeated, so a second source opened during the first still
    // gives a signal. Other states are announced only on a change.
    if (std::exchange(_state, state) != state || state == PlayerState::playing) {
        post([this, state] { emit playerStateChanged(state); });
    }
}

void ScriptedPlayer::post(std::function<void()> event) {
    QMetaObject::invokeMethod(this, std::move(event), Qt::QueuedConnection);
}

} // namespace orvel::test
