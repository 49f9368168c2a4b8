/*
 * Wraps one platform player, forwarding its calls and signals and holding the screen awake while
 * it plays. Pauses and stops run through shared promises, so one that comes while another is in
 * flight joins it instead of reaching the player again. Setting a source, playing and resuming
 * drop those promises and raise a counter, by which a release that waits for a stop can tell that
 * it was overtaken.
 */
#include "services/playback/platform_playback_audio_engine.h"

#include "services/system/screen_wake_service.h"
#include "utils/async.h"

namespace orvel {
namespace {

QCoro::Task<> settleWith(QCoro::Task<> operation, Promise<> promise) {
    try {
        co_await operation;
        promise.resolve();
    } catch (...) {
        // The exception goes into the promise, so that it reaches the callers who await it rather
        // than the launched task.
        promise.reject(std::current_exception());
    }
}

/// Lets any number of callers await one operation.
Promise<> share(QCoro::Task<> operation) {
    Promise<> promise;
    launch(settleWith(std::move(operation), promise));
    return promise;
}

bool isInFlight(const std::optional<Promise<>>& operation) {
    return operation && !operation->isSettled();
}

} // namespace

PlatformPlaybackAudioEngine::PlatformPlaybackAudioEngine(std::unique_ptr<AudioPlayer> player,
                                                         ScreenWakeService& screenWake)
    : _player(std::move(player)), _screenWake(screenWake) {
    connect(_player.get(), &AudioPlayer::playerStateChanged, this, [this](PlayerState state) {
        // Any state other than playing, paused included, gives up the hold.
        _screenWake.hold(this, state == PlayerState::playing);
        emit playerStateChanged(state);
    });
    connect(_player.get(), &AudioPlayer::positionChanged, this, &AudioPlayer::positionChanged);
    connect(_player.get(), &AudioPlayer::durationChanged, this, &AudioPlayer::durationChanged);
    connect(_player.get(), &AudioPlayer::playerCompleted, this, &AudioPlayer::playerCompleted);
    connect(_player.get(), &AudioPlayer::playerFailed, this, &AudioPlayer::playerFailed);
}

PlatformPlaybackAudioEngine::~PlatformPlaybackAudioEngine() {
    // The player is destroyed only after this body has run. Its signals are cut first, since a
    // late change to playing would hold the screen awake again for an engine that is gone.
    _player->disconnect(this);
    _screenWake.release(this);
}

PlayerState PlatformPlaybackAudioEngine::state() const {
    return _player->state();
}

std::optional<std::chrono::milliseconds> PlatformPlaybackAudioEngine::getDuration() const {
    return _player->getDuration();
}

QCoro::Task<> PlatformPlaybackAudioEngine::setSource(AudioSource source) {
    forgetPendingOperations();
    return _player->setSource(std::move(source));
}

QCoro::Task<> PlatformPlaybackAudioEngine::play(AudioSource source,
                                                std::chrono::milliseconds from) {
    forgetPendingOperations();
    return _player->play(std::move(source), from);
}

void PlatformPlaybackAudioEngine::preload(AudioSource source, std::chrono::milliseconds from) {
    _player->preload(std::move(source), from);
}

QCoro::Task<> PlatformPlaybackAudioEngine::pause() {
    if (!isInFlight(_pendingPause)) {
        // A pause that has settled is not reused, so a later call reaches the player again.
        _pendingPause = share(_player->pause());
    }
    return _pendingPause->task();
}

QCoro::Task<> PlatformPlaybackAudioEngine::resume() {
    forgetPendingOperations();
    return _player->resume();
}

QCoro::Task<> PlatformPlaybackAudioEngine::stop() {
    // The operation in flight may also be a release, which then serves this stop as well.
    if (!isInFlight(_pendingStopOrRelease)) {
        _pendingStopOrRelease = share(_player->stop());
    }
    return _pendingStopOrRelease->task();
}

QCoro::Task<> PlatformPlaybackAudioEngine::seek(std::chrono::milliseconds position) {
    return _player->seek(position);
}

QCoro::Task<> PlatformPlaybackAudioEngine::setPlaybackRate(double rate) {
    return _player->setPlaybackRate(rate);
}

QCoro::Task<> PlatformPlaybackAudioEngine::release() {
    // During a stop, the release waits for it to end. The new promise takes the place of the old
    // one and covers both steps.
    _pendingStopOrRelease =
        share(isInFlight(_pendingStopOrRelease) ? releaseAfter(_pendingStopOrRelease->task())
                                                : _player->release());
    return _pendingStopOrRelease->task();
}

void PlatformPlaybackAudioEngine::forgetPendingOperations() {
    // A pause or stop from before this start cannot stand in for one that comes after it.
    _pendingPause.reset();
    _pendingStopOrRelease.reset();
    ++_starts;
}

QCoro::Task<> PlatformPlaybackAudioEngine::releaseAfter(QCoro::Task<> pendingStop) {
    // Read before the wait, to be compared after it. If play() comes meanwhile, the count goes
    // from 3 to 4, say, and the release is skipped, as it would take the player away from the new
    // sound.
    const auto starts = _starts;
    co_await guarded(this, std::move(pendingStop));
    if (starts == _starts) {
        co_await _player->release();
    }
}

} // namespace orvel
