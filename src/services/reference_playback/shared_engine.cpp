/*
 * Hands out one audio engine, lent or made on demand, and passes its signals on while listening is
 * set. Loads and seeks are told apart by a generation number: each takes a new one before it
 * suspends and compares it afterwards, so that an older one can tell it was overtaken. A pause
 * records the current generation instead of raising it, which lets the seek under way finish but
 * land paused.
 */
#include "services/reference_playback/shared_engine.h"

#include "services/playback/playback_audio_engine.h"
#include "services/playback/playback_services.h"
#include "services/reference_playback/reference_audio_sources.h"
#include "utils/async.h"

namespace orvel {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

SharedEngine::SharedEngine(PlaybackServices& playback, SharedEngineHost& host,
                           milliseconds streamStartLimit, PlaybackAudioEngine* lent,
                           QObject* parent)
    : QObject(parent),
      _playback(playback),
      _host(host),
      _lent(lent),
      _streamWatchdog(streamStartLimit) {}

SharedEngine::~SharedEngine() {
    dispose();
}

PlaybackAudioEngine& SharedEngine::engine() {
    if (!_engine) {
        if (_lent) {
            _engine = _lent.get();
        } else {
            _owned = _playback.createEngine();
            _engine = _owned.get();
        }
        listen(*_engine);
    }
    return *_engine;
}

void SharedEngine::listen(PlaybackAudioEngine& engine) {
    connect(&engine, &AudioPlayer::playerStateChanged, this, [this](PlayerState state) {
        if (_listening) {
            emit stateChanged(state);
        }
    });
    connect(&engine, &AudioPlayer::durationChanged, this, [this](milliseconds duration) {
        if (_listening) {
            emit durationChanged(duration);
        }
    });
    connect(&engine, &AudioPlayer::positionChanged, this, [this](milliseconds position) {
        if (!_listening) {
            return;
        }
        // Emitted ahead of the position itself, so listeners hear of the start first. A position
        // of 0 ms leaves the watchdog armed.
        if (_streamWatchdog.isArmed() && position > 0ms) {
            _streamWatchdog.markStarted();
            emit streamStarted();
        }
        emit positionChanged(position);
    });
    connect(&engine, &AudioPlayer::playerCompleted, this, [this] {
        if (_listening) {
            emit completed();
        }
    });
}

PlaybackAudioEngine* SharedEngine::ifMade() const {
    return _engine.get();
}

PlayerState SharedEngine::state() const {
    return _engine ? _engine->state() : PlayerState::stopped;
}

void SharedEngine::dispose() {
    if (_engine) {
        // Disconnected before release, so nothing the engine emits from here on arrives. A lent
        // engine is only forgotten, an owned one is destroyed, and a later call of engine() lends
        // or makes one again.
        disconnect(_engine.get(), nullptr, this, nullptr);
        _engine.clear();
        _owned.reset();
    }
}

void SharedEngine::overtake() {
    ++_generation;
    _isPositioning = false;
}

QCoro::Task<> SharedEngine::seekLoaded(milliseconds at, bool play, quint64 generation) {
    PlaybackAudioEngine& player = engine();
    co_await guarded(this, player.seek(at));
    // The state may have changed during the seek. If this is generation 3 and another seek has
    // taken 4, playing or pausing is left to that one.
    if (isOvertaken(generation)) {
        co_return;
    }
    if (play && !landsPaused(generation)) {
        _host.claimPlaybackFocus();
        co_await guarded(this, player.resume());
    } else {
        co_await guarded(this, player.pause());
    }
}

void SharedEngine::watchStreamStart(const QString& address, const ReferenceAudioSources& sources,
                                    std::function<void()> onDead) {
    // Cleared even when the new address plays offline, so the watch on an earlier stream cannot
    // fire for it.
    _streamWatchdog.clear();
    if (!sources.playsOffline(address)) {
        _streamWatchdog.arm(std::move(onDead));
    }
}

QCoro::Task<bool> SharedEngine::resume() {
    // Read without raising it, so a seek under way stays valid. The 0 set below matches no load or
    // seek, since beginPositioning hands out numbers from 1.
    const quint64 generation = _generation;
    // A seek under way that an earlier pause would land paused plays on after it, as asked last.
    _pausedGeneration = 0;
    _host.claimPlaybackFocus();
    co_await guarded(this, engine().resume());
    co_return !isOvertaken(generation);
}

QCoro::Task<> SharedEngine::pause() {
    // Marked before the engine is asked, so a seek that finishes while this waits already sees the
    // pause.
    landPaused();
    co_await guarded(this, engine().pause());
}

QCoro::Task<> SharedEngine::setPlaybackRate(double rate) {
    if (_engine) {
        co_await guarded(this, _engine->setPlaybackRate(rate));
    }
}

} // namespace orvel
