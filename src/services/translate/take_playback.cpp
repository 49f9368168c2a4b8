/*
 * Steers a TakePlayer for one stored take and adds a selection, a range of verses or of time that
 * plays by itself. The player holds the audio, the markers and the playhead, while this class
 * holds the selection and relays the player's signals. Moves of the playhead first clear the
 * selection, which also ends the player's stretch, so the two do not drift apart.
 */
#include "services/translate/take_playback.h"

#include "models/references/playback_speed.h"
#include "models/takes/translation_recording.h"

namespace orvel {

using std::chrono::milliseconds;

TakePlayback::TakePlayback(PlaybackServices& services, const QString& ownerId)
    : _player(services, {.ownerId = ownerId}) {
    connect(&_player, &TakePlayer::changed, this, &TakePlayback::changed);
    connect(&_player, &TakePlayer::positionChanged, this, &TakePlayback::positionChanged);
    connect(&_player, &TakePlayer::failed, this, &TakePlayback::failed);
}

TakePlayback::~TakePlayback() = default;

// Markers are handed over before the audio is compared, so edited markers take effect even when
// the same file stays loaded and playback goes on.
void TakePlayback::setTake(const TranslationRecording& take) {
    // Selected verses are counted by markers that are no longer there.
    if (_player.setMarkers(take.verseMarkers) && _selection && _selection->lastVerse) {
        clearSelection();
    }
    // A negative duration is compared as 0. File and duration must both match for the take to
    // count as the same audio.
    if (take.filePath == _player.path() &&
        std::max<qint64>(take.durationMs, 0) == _player.storedDurationMs()) {
        return;
    }
    _player.load(take.filePath, take.durationMs);
    _player.resetSpeed();
    if (std::exchange(_selection, std::nullopt)) {
        emit changed();
    }
}

void TakePlayback::togglePlayback() {
    const qint64 position = positionMs();
    if (isPlaying()) {
        pause();
    } else if (!_selection) {
        _player.play(replaySafeStartPosition(milliseconds(position),
                                             milliseconds(_player.storedDurationMs()))
                         .count());
    } else {
        const VerseWindow range = _selection->window;
        // For a range from 2000 to 5000, a pause at 3000 resumes at 3000. A stopped player, or a
        // playhead at 2000, 5000 or outside the range, starts at 2000.
        const bool resumes = !isStopped() && position > range.startMs && position < range.endMs;
        _player.playStretch({range.startMs, range.endMs}, resumes ? position : range.startMs);
    }
}

void TakePlayback::pause() {
    _player.pause();
}

void TakePlayback::cycleSpeed() {
    _player.cycleSpeed();
}

void TakePlayback::seekTo(qint64 positionMs) {
    clearSelection();
    _player.seek(positionMs);
}

void TakePlayback::seekRelative(int seconds) {
    const qint64 distance = milliseconds(std::chrono::seconds(seconds)).count();
    seekTo(std::clamp<qint64>(positionMs() + distance, 0, _player.storedDurationMs()));
}

void TakePlayback::seekToAdjacentVerse(int direction) {
    jumpToVerse(adjacentVerseWindowAtOffsets(_player.offsets(), positionMs(),
                                             _player.storedDurationMs(), direction));
}

void TakePlayback::navigateToVerse(int index) {
    // With verses 2 to 4 selected, going to 3 drops the selection and leaves the playhead alone,
    // while going to 5 jumps there. A time range has no last verse, so it always takes the jump.
    if (_selection && _selection->lastVerse && index >= _selection->window.index &&
        index <= *_selection->lastVerse) {
        clearSelection();
    } else {
        jumpToVerse(verseWindowForIndex(_player.offsets(), index, _player.storedDurationMs()));
    }
}

void TakePlayback::jumpToVerse(const std::optional<VerseWindow>& window) {
    // With no such verse, selection and playhead both stay as they are.
    if (!window) {
        return;
    }
    clearSelection();
    if (isPlaying()) {
        _player.play(window->startMs);
    } else {
        _player.cue(window->startMs);
    }
}

// Holding 4 selects verse 4 as the anchor; holding 2 next selects 2 to 4, whichever way round they
// were held, and is no anchor, so a third hold starts a new selection. If either verse has no
// window, nothing changes.
void TakePlayback::holdVerse(int index) {
    const bool extends = _selection && _selection->isAnchor;
    const int anchor = extends ? _selection->window.index : index;
    const auto& offsets = _player.offsets();
    const qint64 durationMs = _player.storedDurationMs();
    const auto first = verseWindowForIndex(offsets, std::min(anchor, index), durationMs);
    const auto last = verseWindowForIndex(offsets, std::max(anchor, index), durationMs);
    if (first && last) {
        select({{first->index, first->startMs, last->endMs}, last->index, !extends});
    }
}

void TakePlayback::selectTimeRange(qint64 startMs, qint64 endMs) {
    if (const auto window = audioRangeWindow(startMs, endMs, _player.storedDurationMs())) {
        select({*window});
    }
}

void TakePlayback::select(Selection selection) {
    const auto& played = _player.stretch();
    // A range that is playing still ends where it did, but it no longer goes back to its start.
    if (played &&
        (played->startMs != selection.window.startMs || played->endMs != selection.window.endMs)) {
        _player.keepPlayheadAtStretchEnd();
    }
    _selection = selection;
    emit changed();
}

// The stretch is ended even when nothing is selected, but the change is announced only if a
// selection was dropped.
void TakePlayback::clearSelection() {
    _player.endStretch();
    if (std::exchange(_selection, std::nullopt)) {
        emit changed();
    }
}

// With markers at 0, 4000 and 9000, position 5000 finds the third as the next one and answers 1.
// The search starts at the second marker, so a position before the first still gives 0. Markers
// must be in order of position, and the check for none keeps begin() + 1 within the list.
std::optional<qsizetype> activeVerseIndex(const TranslationRecording& take, qint64 positionMs) {
    const auto& markers = take.verseMarkers;
    if (markers.isEmpty()) {
        return std::nullopt;
    }
    const auto next =
        std::find_if(markers.begin() + 1, markers.end(),
                     [positionMs](const auto& marker) { return marker.positionMs > positionMs; });
    return next - markers.begin() - 1;
}

} // namespace orvel
