#include "services/reference_playback/shared_engine.h"

#include "services/playback/playback_audio_engine.h"
#include "services/playback/playback_services.h"
#include "services/reference_playback/active_card.h"
#include "utils/async.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUnderstandPlayback)

namespace orvel {

using std::chrono::milliseconds;

SharedEngine::SharedEngine(PlaybackServices& playback, ActiveCard& card, SharedEngineHost& host,
                           milliseconds streamStartLimit, QObject* parent)
    : QObject(parent),
      _playback(playback),
      _card(card),
      _host(host),
      _streamWatchdog(streamStartLimit) {}

SharedEngine::~SharedEngine() {
    dispose();
}

PlaybackAudioEngine& SharedEngine::engine() {
    if (!_engine) {
        _engine = _playback.createEngine();
        connect(_engine.get(), &AudioPlayer::playerStateChanged, this, &SharedEngine::stateChanged);
        connect(_engine.get(), &AudioPlayer::durationChanged, this, &SharedEngine::durationChanged);
        connect(_engine.get(), &AudioPlayer::positionChanged, this, &SharedEngine::positionChanged);
        connect(_engine.get(), &AudioPlayer::playerCompleted, this, &SharedEngine::completed);
    }
    return *_engine;
}

PlayerState SharedEngine::state() const {
    return _engine ? _engine->state() : PlayerState::stopped;
}

void SharedEngine::dispose() {
    if (_engine) {
        disconnect(_engine.get(), nullptr, this, nullptr);
        _engine.reset();
    }
}

void SharedEngine::overtake() {
    ++_generation;
    _isPositioning = false;
}

QCoro::Task<> SharedEngine::seekLoaded(milliseconds at, bool play, quint64 generation) {
    PlaybackAudioEngine& player = engine();
    co_await guarded(this, player.seek(at));
    if (isOvertaken(generation)) {
        co_return;
    }
    if (play) {
        _host.claimPlaybackFocus();
        co_await guarded(this, player.resume());
    } else {
        co_await guarded(this, player.pause());
    }
}

QCoro::Task<> SharedEngine::pauseIfOvertaken() {
    // Another player that claimed playback while the engine was starting found nothing playing
    // to pause; the card gives way now.
    if (_host.ownsPlaybackFocus() || !_card.key()) {
        co_return;
    }
    _card.setPreviewWindow(std::nullopt);
    _streamWatchdog.clear();
    _card.setState(PlayerState::paused);
    try {
        co_await guarded(this, engine().pause());
    } catch (const std::exception& error) {
        // The start itself succeeded; a pause that fails is no reason to fall back.
        qCWarning(lcUnderstandPlayback) << "Could not give way to another player:" << error.what();
    }
}

QCoro::Task<> SharedEngine::setPlaybackRate(double rate) {
    if (_engine) {
        co_await guarded(this, _engine->setPlaybackRate(rate));
    }
}

} // namespace orvel
