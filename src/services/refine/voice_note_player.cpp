/*
 * Puts a single note's controls on top of a take player and folds that player's state and position
 * signals into one `changed`. Path, position and length are not kept here but read from the
 * player, so a note has to be set before playing or seeking has anything to act on.
 */
#include "services/refine/voice_note_player.h"

#include "models/recording/audio_segment.h"
#include "models/references/playback_speed.h"

namespace orvel {

using std::chrono::milliseconds;

VoiceNotePlayer::VoiceNotePlayer(PlaybackServices& services, const QString& ownerId)
    : _player(services, {.ownerId = ownerId, .makesEngineWhenNeeded = true}) {
    connect(&_player, &TakePlayer::changed, this, &VoiceNotePlayer::changed);
    connect(&_player, &TakePlayer::positionChanged, this, &VoiceNotePlayer::changed);
}

VoiceNotePlayer::~VoiceNotePlayer() = default;

void VoiceNotePlayer::setNote(const QString& path, qint64 durationMs) {
    durationMs = recordableDurationMs(durationMs);
    // The player keeps an unknown length as none, so compare them alike.
    if (path != _player.path() || std::max<qint64>(durationMs, 0) != _player.storedDurationMs()) {
        _player.load(path, durationMs);
        // Loading changes no state of the player, but the length that its views show.
        emit changed();
    }
}

void VoiceNotePlayer::togglePlay() {
    if (isPlaying()) {
        pause();
        return;
    }
    const milliseconds start =
        replaySafeStartPosition(milliseconds(positionMs()), milliseconds(durationMs()));
    // Only a paused player with a start above 0 resumes; a start of 0 plays from the beginning,
    // even when paused.
    if (start.count() > 0 && _player.isPaused()) {
        _player.resume();
    } else {
        _player.play(start.count());
    }
}

void VoiceNotePlayer::pause() {
    _player.pause();
}

void VoiceNotePlayer::seekTo(qint64 positionMs) {
    // A length of 0 means unknown, and clamping to it would turn any seek into a jump to the
    // start.
    if (durationMs() > 0) {
        _player.seek(std::clamp<qint64>(positionMs, 0, durationMs()));
    }
}

void VoiceNotePlayer::cyclePlaybackRate() {
    _player.cycleSpeed();
}

QCoro::Task<> VoiceNotePlayer::stop() {
    return _player.stop();
}

} // namespace orvel
