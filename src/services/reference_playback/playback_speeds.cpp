/*
 * Steps the audio rate and the speech rate, each through the same sequence of speeds. The settings
 * hold the only copy of both rates; the engine and the speech service are handed the new value
 * after it is stored, and changed is emitted last.
 */
#include "services/reference_playback/playback_speeds.h"

#include "models/references/playback_speed.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "services/reference_playback/shared_engine.h"
#include "services/speech/tts_service.h"
#include "utils/async.h"

namespace orvel {

PlaybackSpeeds::PlaybackSpeeds(OrvelAppState& state, SharedEngine& engine, TtsService& tts,
                               QObject* parent)
    : QObject(parent), _state(state), _engine(engine), _tts(tts) {}

double PlaybackSpeeds::audioRate() const {
    return _state.settings().playbackRate();
}

double PlaybackSpeeds::speechRate() const {
    return _state.settings().ttsSpeechRate();
}

QCoro::Task<> PlaybackSpeeds::cycleAudio() {
    const double next = nextPlaybackSpeed(audioRate());
    // Stored before the await, so a second tap while the engine is still busy steps on from the
    // new rate instead of repeating the old one.
    _state.settings().setPlaybackRate(next);
    co_await _engine.setPlaybackRate(next);
    emit changed();
}

QCoro::Task<> PlaybackSpeeds::cycleSpeech() {
    const double next = nextPlaybackSpeed(speechRate());
    _state.settings().setTtsSpeechRate(next);
    co_await guarded(this, _tts.setSpeechRate(next));
    emit changed();
}

} // namespace orvel
