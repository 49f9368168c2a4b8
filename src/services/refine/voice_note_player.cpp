#include "services/refine/voice_note_player.h"

#include "models/references/playback_speed.h"
#include "services/playback/playback_audio_engine.h"
#include "services/playback/playback_owner.h"
#include "services/playback/playback_services.h"
#include "utils/async.h"

namespace orvel {

using std::chrono::milliseconds;

VoiceNotePlayer::VoiceNotePlayer(PlaybackServices& services, const QString& ownerId)
    : _services(services) {
    if (!ownerId.isEmpty()) {
        _owner = std::make_unique<PlaybackOwner>(services.coordinator(), ownerId);
        connect(_owner.get(), &PlaybackOwner::playbackInterrupted, this, &VoiceNotePlayer::pause);
    }
}

VoiceNotePlayer::~VoiceNotePlayer() = default;

void VoiceNotePlayer::setNote(const QString& path, qint64 durationMs) {
    if (path != _path || durationMs != _durationMs) {
        _path = path;
        _durationMs = durationMs;
        launch(stop());
    }
}

void VoiceNotePlayer::togglePlay() {
    if (isPlaying()) {
        pause();
        return;
    }
    const milliseconds start =
        replaySafeStartPosition(milliseconds(_positionMs), milliseconds(_durationMs));
    const bool resumes = start.count() > 0 && _state == PlayerState::paused;
    enter(PlayerState::playing, start.count());
    launch(engine().setPlaybackRate(_rate));
    launch(
        watchOpening(resumes ? engine().resume() : engine().play(AudioSource::file(_path), start)));
}

void VoiceNotePlayer::pause() {
    if (isPlaying()) {
        launch(engine().pause());
        enter(PlayerState::paused, _positionMs);
    }
}

void VoiceNotePlayer::seekTo(qint64 positionMs) {
    if (_durationMs <= 0) {
        return;
    }
    enter(_state, std::clamp<qint64>(positionMs, 0, _durationMs));
    if (_state != PlayerState::stopped) {
        launch(engine().seek(milliseconds(_positionMs)));
    }
}

void VoiceNotePlayer::cyclePlaybackRate() {
    _rate = nextPlaybackSpeed(_rate);
    if (_engine) {
        launch(_engine->setPlaybackRate(_rate));
    }
    emit changed();
}

QCoro::Task<> VoiceNotePlayer::stop() {
    enter(PlayerState::stopped, 0);
    return _engine ? _engine->release() : readyTask();
}

PlaybackAudioEngine& VoiceNotePlayer::engine() {
    if (!_engine) {
        _engine = _services.createEngine();
        connect(_engine.get(), &AudioPlayer::positionChanged, this, [this](milliseconds position) {
            if (isPlaying()) {
                _positionMs = position.count();
                emit changed();
            }
        });
        connect(_engine.get(), &AudioPlayer::playerCompleted, this,
                [this] { enter(PlayerState::stopped, 0); });
        connect(_engine.get(), &AudioPlayer::playerFailed, this,
                [this] { enter(PlayerState::stopped, _positionMs); });
    }
    return *_engine;
}

QCoro::Task<> VoiceNotePlayer::watchOpening(QCoro::Task<> opening) {
    try {
        co_await guarded(this, std::move(opening));
    } catch (const PlaybackException&) {
        enter(PlayerState::stopped, _positionMs);
    }
}

void VoiceNotePlayer::enter(PlayerState state, qint64 positionMs) {
    _state = state;
    _positionMs = positionMs;
    if (_owner && isPlaying()) {
        _owner->claimPlayback();
    } else if (_owner) {
        _owner->releasePlaybackIfOwner();
    }
    emit changed();
}

} // namespace orvel
